#include "catalogue/ListTextReader.h"

#include "catalogue/TextDecoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace {
// The few texts a column repeats on every row (a medium) are decoded once and shared by the rows that
// have them. Only a handful are kept, so the lookup stays in the cache; a column of thousands of
// different texts (authors) is cheaper decoded row by row than looked up in a large table.
class FewSharedTexts
{
public:
    template <typename Decode>
    QString get(std::string_view bytes, Decode&& decode)
    {
        for (size_t i = 0; i < m_count; ++i) {
            if (m_keys[i] == bytes) {
                return m_texts[i];
            }
        }
        QString text = decode(bytes);
        if (m_count < capacity) {
            // The key points into the caller's text, which outlives this table.
            m_keys[m_count] = bytes;
            m_texts[m_count] = text;
            ++m_count;
        }
        return text;
    }

private:
    static constexpr size_t capacity = 16;
    std::array<std::string_view, capacity> m_keys;
    std::array<QString, capacity> m_texts;
    size_t m_count = 0;
};

class LineReader
{
public:
    void read(std::string_view line, Book& book)
    {
        std::string_view fields[5];
        bool present[5] = {};
        size_t start = 0;
        for (int count = 0; count < 5; ++count) {
            present[count] = true;
            const size_t tab = line.find('\t', start);
            if (tab == std::string_view::npos) {
                fields[count] = line.substr(start);
                break;
            }
            fields[count] = line.substr(start, tab - start);
            start = tab + 1;
        }
        book.setRead(readFlagFor(fields[3]));
        // Fields split at ASCII bytes, which are never part of a multi-byte sequence; the whole line,
        // dropped fields included, decides whether it is UTF-8.
        if (!isValidUtf8(line)) {
            book.title = eightBit(fields[0], present[0]);
            book.authors = eightBit(fields[1], present[1]);
            book.medium = eightBit(fields[2], present[2]);
            book.gist = eightBit(fields[4], present[4]);
            return;
        }
        book.title = decode(fields[0], present[0]);
        book.authors = decode(fields[1], present[1]);
        if (fields[2].empty()) {
            book.medium = empty(present[2]);
        } else {
            book.medium = m_media.get(fields[2], [this](std::string_view b) { return decode(b, true); });
        }
        book.gist = decode(fields[4], present[4]);
    }

private:
    static QString empty(bool present)
    {
        // An empty field is an empty text, a missing one no text, as the line reader has them.
        return present ? QStringView(u"").toString() : QString();
    }

    static QString eightBit(std::string_view bytes, bool present)
    {
        return bytes.empty() ? empty(present) : fromWindows1252(bytes);
    }

    QString decode(std::string_view bytes, bool present)
    {
        if (bytes.empty()) {
            return empty(present);
        }
        return m_decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }

    // A BOM inside the text is a character there, as it is for the whole-text decoder.
    QStringDecoder m_decoder{QStringDecoder::Utf8,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    FewSharedTexts m_media;
};
} // namespace

std::vector<Book> readListLines(std::string_view text)
{
    const char* const data = text.data();
    const size_t n = text.size();
    std::vector<Book> books;
    books.reserve(static_cast<size_t>(std::count(data, data + n, '\n')) + 1);
    LineReader reader;
    size_t p = 0;
    while (p < n) {
        size_t lineEnd = n;
        if (const void* lf = std::memchr(data + p, '\n', n - p)) {
            lineEnd = static_cast<size_t>(static_cast<const char*>(lf) - data);
        }
        if (const void* cr = std::memchr(data + p, '\r', lineEnd - p)) {
            lineEnd = static_cast<size_t>(static_cast<const char*>(cr) - data);
        }
        if (lineEnd > p) {
            reader.read(text.substr(p, lineEnd - p), books.emplace_back());
        }
        if (lineEnd + 1 < n && data[lineEnd] == '\r' && data[lineEnd + 1] == '\n') {
            ++lineEnd;
        }
        p = lineEnd + 1;
    }
    return books;
}
