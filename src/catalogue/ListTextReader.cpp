#include "catalogue/ListTextReader.h"

#include "catalogue/TextDecoding.h"
#include "text/LineEnds.h"

#include <algorithm>
#include <cstring>

namespace {
// Writes the line's texts at the end of the table's last block, which has room for as many units as the
// line has bytes (no byte sequence decodes to more units than it has bytes), and appends its row.
void readLine(std::string_view line, BookTable& table)
{
    std::string_view fields[5];
    size_t start = 0;
    for (int count = 0; count < 5; ++count) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields[count] = line.substr(start);
            start = line.size();
            break;
        }
        fields[count] = line.substr(start, tab - start);
        start = tab + 1;
    }
    const std::string_view dropped = line.substr(std::min(start, line.size()));
    char16_t* const begin = table.reserveText(line.size());
    const int textFields[4] = {0, 1, 2, 4};
    std::uint32_t lengths[4];
    // Fields split at ASCII bytes, which are never part of a multi-byte sequence; the whole line, the read
    // field and anything after the gist included, decides whether it is UTF-8.
    bool utf8 = isValidUtf8(fields[3]) && isValidUtf8(dropped);
    char16_t* at = begin;
    for (int k = 0; k < 4 && utf8; ++k) {
        char16_t* const end = decodeUtf8To(fields[textFields[k]], at);
        utf8 = end != nullptr;
        if (utf8) {
            lengths[k] = static_cast<std::uint32_t>(end - at);
            at = end;
        }
    }
    if (!utf8) {
        at = begin;
        for (int k = 0; k < 4; ++k) {
            const QString text = fromWindows1252(fields[textFields[k]]);
            std::memcpy(at, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
            at += text.size();
            lengths[k] = static_cast<std::uint32_t>(text.size());
        }
    }
    table.appendWrittenRow({lengths[0], lengths[1], lengths[2], lengths[3]}, readFlagFor(fields[3]));
}
} // namespace

BookTable readListLines(std::string_view text)
{
    const char* const data = text.data();
    const size_t n = text.size();
    BookTable table;
    table.reserve(static_cast<size_t>(std::count(data, data + n, '\n')) + 1);
    // One block for all of the text's rows.
    table.reserveText(n);
    size_t p = 0;
    while (p < n) {
        const LineEnd end = lineEndFrom(data, p, n);
        if (end.at > p) {
            readLine(text.substr(p, end.at - p), table);
        }
        p = end.next;
    }
    table.trimText();
    return table;
}
