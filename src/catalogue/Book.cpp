#include "catalogue/Book.h"

namespace {
// A NUL would make the list file read as binary at the next start.
bool hasNoFormInTheFile(QChar c)
{
    return c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0);
}
} // namespace

QString cellText(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (hasNoFormInTheFile(c)) {
            break;
        }
        ++i;
    }
    if (i == n) {
        return text;
    }
    QString result = text;
    for (; i < n; ++i) {
        QChar& c = result[i];
        if (hasNoFormInTheFile(c)) {
            c = u' ';
        }
    }
    return result;
}

Book BookView::toBook() const
{
    Book b;
    b.title = title.toString();
    b.authors = authors.toString();
    b.medium = medium.toString();
    b.read = read;
    b.readKey = readKey.toString();
    b.gist = gist.toString();
    return b;
}
