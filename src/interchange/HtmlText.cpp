#include "interchange/HtmlText.h"

#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {
// The HTML comes from a file someone else wrote: a <link> or <img> in it loads nothing, from the disk or
// anywhere else.
class NoResources : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};
} // namespace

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
    // One a thread: exports are read on several at once.
    thread_local NoResources resources;
    QString text = QTextDocumentFragment::fromHtml(html, &resources).toPlainText();
    // A picture stands in the text as an object replacement character, which shows as nothing useful.
    text.remove(QChar::ObjectReplacementCharacter);
    // The document's line separators and paragraph breaks are whitespace to simplified().
    return text.simplified();
}
