#include "catalogue/ListTextReader.h"

#include "catalogue/LargeArray.h"
#include "catalogue/ListLineCodec.h"
#include "catalogue/TextDecoding.h"
#include "text/LineEnds.h"

#include <algorithm>
#include <cstring>

namespace {
// Writes the line's texts at the end of the table's last block and appends its row. Each field is UTF-8
// when it is valid UTF-8, copied as it is, and Windows-1252 when it is not: fields split at ASCII bytes,
// which are never part of a multi-byte sequence, so one stray byte costs only its own field. NULs, when
// the text has any, become blanks. When all of the text is UTF-8 (textIsUtf8), so is every line of it.
void readLine(std::string_view line, bool blankNuls, bool textIsUtf8, BookTable& table)
{
    const std::array<std::string_view, 5> fields = splitBookLine(line);
    const bool utf8 = textIsUtf8 || isValidUtf8(line);
    // A Windows-1252 byte is at most three bytes of UTF-8.
    char* at = table.reserveText(utf8 ? line.size() : line.size() * 3);
    const int textFields[4] = {0, 1, 2, 4};
    std::uint32_t lengths[4];
    for (int k = 0; k < 4; ++k) {
        const std::string_view field = fields[textFields[k]];
        char* const end = putFieldAsUtf8(field, at, utf8);
        if (blankNuls) {
            blankBytesWithNoForm(at, end);
        }
        lengths[k] = static_cast<std::uint32_t>(end - at);
        at = end;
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
    // One block for the text's rows, up to a block of one huge page: random reads of the texts then miss
    // the address cache a thousandth as often, which takes a quarter to a half off the sorts of a million
    // books. The lines that do not fit go to a small block after it.
    table.reserveText(std::min(n, hugePageBytes));
    const bool nuls = std::memchr(data, '\0', n) != nullptr;
    const bool utf8 = isValidUtf8(text);
    size_t p = 0;
    while (p < n) {
        const LineEnd end = lineEndFrom(data, p, n);
        if (end.at > p) {
            readLine(text.substr(p, end.at - p), nuls, utf8, table);
        }
        p = end.next;
    }
    table.trimText();
    return table;
}
