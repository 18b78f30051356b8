#include "catalogue/ListTextReader.h"

#include "catalogue/TextDecoding.h"
#include "text/LineEnds.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {
bool isAscii(std::string_view bytes)
{
    unsigned char any = 0;
    for (const char c : bytes) {
        any |= static_cast<unsigned char>(c);
    }
    return any < 0x80;
}

class LineReader
{
public:
    // Writes the line's texts at the end of the table's last block, which has room for as many units as
    // the line has bytes (no byte sequence decodes to more units than it has bytes), and appends its row.
    void read(std::string_view line, BookTable& table)
    {
        std::string_view fields[5];
        size_t start = 0;
        for (int count = 0; count < 5; ++count) {
            const size_t tab = line.find('\t', start);
            if (tab == std::string_view::npos) {
                fields[count] = line.substr(start);
                break;
            }
            fields[count] = line.substr(start, tab - start);
            start = tab + 1;
        }
        char16_t* at = table.reserveText(line.size());
        std::uint32_t lengths[4];
        const int textFields[4] = {0, 1, 2, 4};
        // Fields split at ASCII bytes, which are never part of a multi-byte sequence; the whole line,
        // dropped fields included, decides whether it is UTF-8.
        if (isAscii(line)) {
            for (int k = 0; k < 4; ++k) {
                const std::string_view f = fields[textFields[k]];
                for (size_t i = 0; i < f.size(); ++i) {
                    at[i] = static_cast<unsigned char>(f[i]);
                }
                at += f.size();
                lengths[k] = static_cast<std::uint32_t>(f.size());
            }
        } else if (isValidUtf8(line)) {
            for (int k = 0; k < 4; ++k) {
                const std::string_view f = fields[textFields[k]];
                char16_t* const end = reinterpret_cast<char16_t*>(
                    m_decoder.appendToBuffer(reinterpret_cast<QChar*>(at),
                                             QByteArrayView(f.data(), static_cast<qsizetype>(f.size()))));
                lengths[k] = static_cast<std::uint32_t>(end - at);
                at = end;
            }
        } else {
            for (int k = 0; k < 4; ++k) {
                const QString text = fromWindows1252(fields[textFields[k]]);
                std::memcpy(at, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
                at += text.size();
                lengths[k] = static_cast<std::uint32_t>(text.size());
            }
        }
        table.appendWrittenRow({lengths[0], lengths[1], lengths[2], lengths[3]}, readFlagFor(fields[3]));
    }

private:
    // A BOM inside the text is a character there, as it is for the whole-text decoder.
    QStringDecoder m_decoder{QStringDecoder::Utf8,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};
} // namespace

BookTable readListLines(std::string_view text)
{
    const char* const data = text.data();
    const size_t n = text.size();
    BookTable table;
    table.reserve(static_cast<size_t>(std::count(data, data + n, '\n')) + 1);
    // One block for all of the text's rows.
    table.reserveText(n);
    LineReader reader;
    size_t p = 0;
    while (p < n) {
        const LineEnd end = lineEndFrom(data, p, n);
        if (end.at > p) {
            reader.read(text.substr(p, end.at - p), table);
        }
        p = end.next;
    }
    table.trimText();
    return table;
}
