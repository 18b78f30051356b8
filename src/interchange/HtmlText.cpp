#include "interchange/HtmlText.h"

#include <QTextDocumentFragment>

bool looksLikeHtml(QStringView cell)
{
    for (qsizetype at = cell.indexOf(u'<'); at >= 0 && at + 1 < cell.size();
         at = cell.indexOf(u'<', at + 1)) {
        const QChar next = cell.at(at + 1);
        if ((next.isLetter() && next.unicode() < 128) || next == u'/' || next == u'!') {
            if (cell.indexOf(u'>', at + 1) > at) {
                return true;
            }
        }
    }
    return false;
}

QString htmlToPlainLine(const QString& html)
{
    // The document's line separators and paragraph breaks are whitespace to simplified().
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}
