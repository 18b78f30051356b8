#include "interchange/ExportMapping.h"

#include <QString>
#include <QStringTokenizer>

namespace {
bool isBlank(QStringView cell, bool own)
{
    return own ? cell.isEmpty() : cell.trimmed().isEmpty();
}

QString cell(QStringView text, bool own)
{
    return cellText((own ? text : text.trimmed()).toString());
}

void appendJoined(QString& out, QStringView separator, const QString& part)
{
    if (part.isEmpty()) {
        return;
    }
    if (!out.isEmpty()) {
        out.append(separator);
    }
    out.append(part);
}

void appendAuthors(QString& out, QStringView text, bool own)
{
    if (own) {
        appendJoined(out, u", ", cell(text, true));
        return;
    }
    for (const QStringView name : qTokenize(text, u';')) {
        appendJoined(out, u", ", cell(name, false));
    }
}

bool collectionsSayRead(QStringView text)
{
    for (const QStringView name : qTokenize(text, u',')) {
        const QStringView trimmed = name.trimmed();
        if (trimmed.compare(u"read", Qt::CaseInsensitive) == 0 ||
            trimmed.compare(u"read but unowned", Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

bool readCellSaysRead(QStringView cell)
{
    const QStringView value = cell.trimmed();
    for (const QStringView yes : {u"true", u"yes", u"y", u"x", u"1", u"\u2713", u"\u2714", u"\u2611"}) {
        if (value.compare(yes, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

std::optional<Book> bookFromRecord(const ExportLayout& layout, const std::vector<QStringView>& cells)
{
    const bool own = layout.ownExport;
    bool empty = true;
    for (const QStringView c : cells) {
        empty = empty && isBlank(c, own);
    }
    if (empty) {
        return {};
    }
    Book book;
    bool titleSeen = false;
    bool mediumSeen = false;
    bool read = false;
    const size_t n = std::min(cells.size(), layout.columns.size());
    for (size_t i = 0; i < n; ++i) {
        const QStringView text = cells[i];
        switch (layout.columns[i]) {
        case ExportColumn::Ignored:
            break;
        case ExportColumn::Title:
            if (!titleSeen) {
                book.title = cell(text, own);
                titleSeen = true;
            }
            break;
        case ExportColumn::Author:
            appendAuthors(book.authors, text, own);
            break;
        case ExportColumn::Medium:
            if (!mediumSeen && !isBlank(text, own)) {
                book.medium = cell(text, own);
                mediumSeen = true;
            }
            break;
        case ExportColumn::Read:
            read = read || readCellSaysRead(text);
            break;
        case ExportColumn::Shelf:
            read = read || text.trimmed().compare(u"read", Qt::CaseInsensitive) == 0;
            break;
        case ExportColumn::DateRead:
            read = read || !text.trimmed().isEmpty();
            break;
        case ExportColumn::Collections:
            read = read || collectionsSayRead(text);
            break;
        case ExportColumn::Gist:
            if (own) {
                book.gist += cell(text, true);
            } else {
                appendJoined(book.gist, u" ", cell(text, false));
            }
            break;
        }
    }
    book.setRead(read);
    return book;
}
