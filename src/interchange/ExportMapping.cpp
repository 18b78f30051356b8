#include "interchange/ExportMapping.h"

#include "catalogue/TextDecoding.h"
#include "interchange/HtmlText.h"

#include <QStringTokenizer>
#include <algorithm>

namespace {
bool asciiBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isBlank(std::string_view cell)
{
    return std::all_of(cell.begin(), cell.end(), asciiBlank);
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
    if (rule == CellRule::Flag && cell.size() == 1 && (cell[0] == '0' || cell[0] == '1')) {
        return cell[0] == '1';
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
    static constexpr QStringView yes[] = {u"true",      u"yes",    u"y",    u"x",    u"1",    u"\u2713",
                                          u"\u2714",    u"\u2611", u"wahr", u"ja",   u"vrai", u"oui",
                                          u"verdadero", u"sí",     u"si",   u"vero", u"sì",   u"waar"};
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

namespace {
// The cell without the blanks around it, or nothing when a byte outside ASCII ends it (whether that is a
// blank, as U+00A0 is, only its decoding can tell).
std::optional<std::string_view> trimmedBytes(std::string_view cell)
{
    size_t begin = 0;
    size_t end = cell.size();
    while (begin < end && asciiBlank(cell[begin])) {
        ++begin;
    }
    while (end > begin && asciiBlank(cell[end - 1])) {
        --end;
    }
    if (begin < end && (static_cast<unsigned char>(cell[begin]) >= 0x80 ||
                        static_cast<unsigned char>(cell[end - 1]) >= 0x80)) {
        return {};
    }
    return cell.substr(begin, end - begin);
}

// The one cell of a field, when the field is that cell decoded and nothing more.
struct PlainCell
{
    std::string_view cell;
    int cells = 0;
};

// Writes the cell at out as UTF-8: as it is when it is valid UTF-8 (known when utf8), else from
// Windows-1252 (room for three bytes a byte), with a TAB, line break or NUL as a blank. Returns the end of
// what was written.
char* putCell(std::string_view cell, char* out, bool tabsOrBreaks, bool utf8)
{
    char* const end = putFieldAsUtf8(cell, out, utf8);
    if (tabsOrBreaks) {
        blankBytesWithNoForm(out, end);
    }
    return end;
}
} // namespace

bool appendBookOfRecord(BookTable& books, const ExportLayout& layout,
                        const std::vector<std::string_view>& cells, bool tabsOrBreaks)
{
    const bool own = layout.ownExport;
    PlainCell fields[4]; // title, authors, medium, gist
    bool plain = true;
    bool read = false;
    bool titleSeen = false;
    bool empty = true;
    for (const std::string_view c : cells) {
        empty = empty && (own ? c.empty() : isBlank(c));
    }
    if (empty) {
        return false;
    }
    const size_t n = std::min(cells.size(), layout.columns.size());
    for (size_t i = 0; i < n && plain; ++i) {
        const ColumnUse use = layout.columns[i];
        if (use.field == BookField::Nothing) {
            continue;
        }
        if (use.field == BookField::Read) {
            read = read || saysRead(use.rule, cells[i]);
            continue;
        }
        std::string_view cell = cells[i];
        if (!own) {
            const std::optional<std::string_view> trimmed = trimmedBytes(cell);
            plain = trimmed.has_value();
            cell = trimmed.value_or(cell);
        }
        PlainCell* field = nullptr;
        switch (use.field) {
        case BookField::Title:
            if (!titleSeen) {
                titleSeen = true;
                field = &fields[0];
            }
            break;
        case BookField::Authors:
            if (!cell.empty()) {
                field = &fields[1];
                // The program's own export keeps its authors as they were written.
                plain = plain &&
                        (own ||
                         (cell.find_first_of(";|") == std::string_view::npos &&
                          (use.rule != CellRule::LastFirst || cell.find(',') == std::string_view::npos) &&
                          (use.rule != CellRule::Ampersands || cell.find(" & ") == std::string_view::npos)));
            }
            break;
        case BookField::Medium:
            if (!cell.empty() && fields[2].cells == 0) {
                field = &fields[2];
            }
            break;
        case BookField::Gist:
            if (!cell.empty()) {
                field = &fields[3];
                plain = plain && (own || cell.find('<') == std::string_view::npos);
            }
            break;
        default:
            break;
        }
        if (field) {
            field->cell = cell;
            plain = plain && ++field->cells == 1;
        }
    }
    if (!plain) {
        const std::optional<Book> book = bookFromRecord(layout, cells);
        books.append(*book);
        return true;
    }
    size_t bytes = 0;
    bool utf8 = true;
    for (const PlainCell& f : fields) {
        bytes += f.cell.size();
        utf8 = utf8 && isValidUtf8(f.cell);
    }
    // A Windows-1252 byte is at most three bytes of UTF-8.
    char* const begin = books.reserveText(utf8 ? bytes : 3 * bytes);
    std::uint32_t lengths[4];
    char* at = begin;
    for (int k = 0; k < 4; ++k) {
        char* const end = putCell(fields[k].cell, at, tabsOrBreaks, utf8);
        lengths[k] = static_cast<std::uint32_t>(end - at);
        at = end;
    }
    books.appendWrittenRow({lengths[0], lengths[1], lengths[2], lengths[3]}, read);
    return true;
}
