#include "interchange/CsvReader.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::uint64_t lowBits = 0x0101010101010101ULL;
constexpr std::uint64_t highBits = 0x8080808080808080ULL;

std::uint64_t wordAt(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether one of the word's eight bytes is a control character (below 0x20: line ends, TAB, NUL among
// them) or the delimiter: the bytes a field's scan must look at one by one. Both tests are exact for
// whether any byte matches.
bool holdsControlOrDelimiter(std::uint64_t word, std::uint64_t delimiters)
{
    const std::uint64_t other = word ^ delimiters;
    return (((word - lowBits * 0x20) & ~word) | ((other - lowBits) & ~other)) & highBits;
}

bool isTabOrBreak(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == '\0';
}
} // namespace

CsvReader::CsvReader(std::string_view text, char delimiter)
    : m_text(text), m_delimiter(delimiter), m_delimiters(lowBits * static_cast<unsigned char>(delimiter))
{
}

bool CsvReader::next(std::vector<std::string_view>& fields)
{
    fields.clear();
    m_neededQuotes = false;
    m_endedInQuotes = false;
    m_tabsOrBreaks = false;
    const size_t n = m_text.size();
    if (m_pos >= n) {
        return false;
    }
    m_spans.clear();
    m_written.clear();
    for (;;) {
        if (m_pos < n && m_text[m_pos] == '"') {
            readQuoted();
        } else {
            readPlain();
        }
        if (m_pos >= n) {
            break;
        }
        const char c = m_text[m_pos++];
        if (c == m_delimiter) {
            if (m_pos >= n) {
                m_spans.push_back(Span{m_pos, 0, false});
                break;
            }
            continue;
        }
        if (c == '\r' && m_pos < n && m_text[m_pos] == '\n') {
            ++m_pos;
        }
        break;
    }
    // Views are made once the record is whole: m_written may have moved while it grew.
    fields.reserve(m_spans.size());
    for (const Span& s : m_spans) {
        fields.push_back(s.written ? std::string_view(m_written).substr(s.start, s.length)
                                   : m_text.substr(s.start, s.length));
    }
    return true;
}

void CsvReader::readPlain()
{
    const size_t n = m_text.size();
    const char* data = m_text.data();
    const size_t start = m_pos;
    size_t p = m_pos;
    for (;;) {
        while (n - p >= 8 && !holdsControlOrDelimiter(wordAt(data + p), m_delimiters)) {
            p += 8;
        }
        // The word that holds a byte to look at, one byte at a time.
        const size_t stop = std::min(n, p + 8);
        for (; p < stop; ++p) {
            const char c = data[p];
            if (c == m_delimiter || c == '\n' || c == '\r') {
                m_spans.push_back(Span{start, p - start, false});
                m_pos = p;
                return;
            }
            m_tabsOrBreaks = m_tabsOrBreaks || isTabOrBreak(c);
        }
        if (p >= n) {
            break;
        }
    }
    m_spans.push_back(Span{start, p - start, false});
    m_pos = p;
}

// Notes what the text inside a field's quotes holds: the delimiter or a line break, which only the quotes
// keep in the field, and a TAB, a line break or a NUL.
void CsvReader::noteQuotedText(std::string_view inside)
{
    const char* data = inside.data();
    const size_t n = inside.size();
    size_t p = 0;
    while (p < n && !(m_neededQuotes && m_tabsOrBreaks)) {
        if (n - p >= 8 && !holdsControlOrDelimiter(wordAt(data + p), m_delimiters)) {
            p += 8;
            continue;
        }
        const size_t stop = std::min(n, p + 8);
        for (; p < stop; ++p) {
            const char c = data[p];
            m_neededQuotes = m_neededQuotes || c == m_delimiter || c == '\n' || c == '\r';
            m_tabsOrBreaks = m_tabsOrBreaks || isTabOrBreak(c);
        }
    }
}

void CsvReader::readQuoted()
{
    const size_t n = m_text.size();
    const char* data = m_text.data();
    const size_t opened = m_pos + 1; // after the opening quote
    size_t start = opened;
    bool written = false; // the field is in m_written, from writtenAt on
    const size_t writtenAt = m_written.size();
    for (;;) {
        const void* found = start < n ? std::memchr(data + start, '"', n - start) : nullptr;
        if (!found) {
            // Never closed: the rest of the text is the field.
            if (written) {
                m_written.append(m_text.substr(start));
            }
            m_neededQuotes = true;
            m_endedInQuotes = true;
            m_tabsOrBreaks = true;
            m_pos = n;
            break;
        }
        const size_t quote = size_t(static_cast<const char*>(found) - data);
        if (quote + 1 < n && data[quote + 1] == '"') {
            written = true;
            m_written.append(m_text.substr(start, quote + 1 - start));
            start = quote + 2;
            continue;
        }
        const size_t after = quote + 1;
        size_t end = after;
        while (end < n && data[end] != m_delimiter && data[end] != '\n' && data[end] != '\r') {
            m_tabsOrBreaks = m_tabsOrBreaks || isTabOrBreak(data[end]);
            ++end;
        }
        const std::string_view inside = m_text.substr(start, quote - start);
        m_neededQuotes = m_neededQuotes || written;
        noteQuotedText(m_text.substr(opened, quote - opened));
        if (!written && end == after) {
            m_spans.push_back(Span{start, quote - start, false});
            m_pos = end;
            return;
        }
        written = true;
        m_written.append(inside);
        m_written.append(m_text.substr(after, end - after));
        m_pos = end;
        break;
    }
    if (!written) {
        m_spans.push_back(Span{start, n - start, false});
    } else {
        m_spans.push_back(Span{writtenAt, m_written.size() - writtenAt, true});
    }
}
