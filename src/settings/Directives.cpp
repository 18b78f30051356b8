#include "settings/Directives.h"

#include <QFile>

void readDirectiveLines(const QString& text, QList<directiveClass>& directives)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text.at(end) != u'\n' && text.at(end) != u'\r') {
            ++end;
        }
        const QStringView line = QStringView(text).mid(start, end - start);
        const QChar first = line.isEmpty() ? QChar() : line.front();
        if (first != u'#' && first != u'\'') {
            return;
        }
        if (first == u'#') {
            const qsizetype blank = line.indexOf(u' ');
            if (blank >= 0) {
                directives.append(
                    {line.mid(1, blank - 1).toString().toLower(), line.mid(blank + 1).toString()});
            }
        }
        if (end + 1 < n && text.at(end) == u'\r' && text.at(end + 1) == u'\n') {
            ++end;
        }
        start = end + 1;
    }
}

bool ReadDirectives(const QString& path, QList<directiveClass>& directives)
{
    if (path.isEmpty()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    readDirectiveLines(QString::fromUtf8(file.readAll()), directives);
    return true;
}
