#include "interchange/ExportMapping.h"

#include "catalogue/TextDecoding.h"
#include "interchange/HtmlText.h"

#include <QStringTokenizer>

namespace {
bool isBlank(std::string_view cell)
{
    for (const char c : cell) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return false;
        }
    }
    return true;
}

QString decoded(std::string_view cell, bool own)
{
    const QString text = decodeListLine(cell);
    return cellText(own ? text : text.trimmed());
}

void appendJoined(QString& out, QStringView separator, QStringView part)
{
    if (part.isEmpty()) {
        return;
    }
    if (!out.isEmpty()) {
        out.append(separator);
    }
    out.append(part);
}

void appendAuthors(QString& out, const QString& text, CellRule rule)
{
    QString names = text;
    if (rule == CellRule::Ampersands) {
        names.replace(u" & "_qs, u";"_qs);
    }
    names.replace(u'|', u';');
    for (const QStringView name : qTokenize(names, u';')) {
        const QStringView trimmed = name.trimmed();
        if (rule == CellRule::LastFirst) {
            appendJoined(out, u", ", firstNameFirst(trimmed));
        } else {
            appendJoined(out, u", ", trimmed);
        }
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

bool saysRead(CellRule rule, std::string_view cell)
{
    if (isBlank(cell)) {
        return false;
    }
    const QString text = decodeListLine(cell).trimmed();
    switch (rule) {
    case CellRule::Shelf:
    case CellRule::Status:
        return text.compare(u"read", Qt::CaseInsensitive) == 0;
    case CellRule::DateRead:
        return true;
    case CellRule::Collections:
        return collectionsSayRead(text);
    default:
        return readCellSaysRead(text);
    }
}
} // namespace

QString firstNameFirst(QStringView name)
{
    const qsizetype comma = name.indexOf(u',');
    if (comma < 0 || name.indexOf(u',', comma + 1) >= 0) {
        return name.toString();
    }
    const QStringView last = name.left(comma).trimmed();
    const QStringView first = name.mid(comma + 1).trimmed();
    if (first.isEmpty() || last.isEmpty()) {
        return (first.isEmpty() ? last : first).toString();
    }
    return first.toString() + u' ' + last.toString();
}

bool readCellSaysRead(QStringView cell)
{
    static constexpr QStringView yes[] = {u"true", u"yes", u"y", u"x", u"1", u"\u2713", u"\u2714", u"\u2611",
                                          u"wahr", u"ja", u"vrai", u"oui", u"verdadero", u"sí", u"si",
                                          u"vero", u"sì", u"waar"};
    const QStringView value = cell.trimmed();
    for (const QStringView word : yes) {
        if (value.compare(word, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

std::optional<Book> bookFromRecord(const ExportLayout& layout, const std::vector<std::string_view>& cells)
{
    const bool own = layout.ownExport;
    bool empty = true;
    for (const std::string_view c : cells) {
        empty = empty && (own ? c.empty() : isBlank(c));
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
        const std::string_view cell = cells[i];
        const ColumnUse use = layout.columns[i];
        switch (use.field) {
        case BookField::Nothing:
            break;
        case BookField::Title:
            if (!titleSeen) {
                book.title = decoded(cell, own);
                titleSeen = true;
            }
            break;
        case BookField::Authors:
            if (own) {
                appendJoined(book.authors, u", ", decoded(cell, true));
            } else if (!isBlank(cell)) {
                appendAuthors(book.authors, decoded(cell, false), use.rule);
            }
            break;
        case BookField::Medium:
            if (!mediumSeen && !(own ? cell.empty() : isBlank(cell))) {
                book.medium = decoded(cell, own);
                mediumSeen = true;
            }
            break;
        case BookField::Read:
            read = read || saysRead(use.rule, cell);
            break;
        case BookField::Gist:
            if (own) {
                book.gist += decoded(cell, true);
            } else if (!isBlank(cell)) {
                QString text = decoded(cell, false);
                if (looksLikeHtml(text)) {
                    // Decoded again: the HTML's own line breaks are whitespace to it.
                    text = htmlToPlainLine(decodeListLine(cell));
                }
                appendJoined(book.gist, u" ", text);
            }
            break;
        }
    }
    book.setRead(read);
    return book;
}
