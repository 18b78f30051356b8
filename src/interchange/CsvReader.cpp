#include "interchange/CsvReader.h"

#include <cstring>

CsvReader::CsvReader(std::string_view text, char delimiter) : m_text(text), m_delimiter(delimiter) {}

bool CsvReader::next(std::vector<std::string_view>& fields)
{
    fields.clear();
    m_neededQuotes = false;
    m_endedInQuotes = false;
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
    while (p < n) {
        const char c = data[p];
        if (c == m_delimiter || c == '\n' || c == '\r') {
            break;
        }
        ++p;
    }
    m_spans.push_back(Span{start, p - start, false});
    m_pos = p;
}

void CsvReader::readQuoted()
{
    const size_t n = m_text.size();
    const char* data = m_text.data();
    size_t start = m_pos + 1; // after the opening quote
    bool written = false;     // the field is in m_written, from writtenAt on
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
            ++end;
        }
        const std::string_view inside = m_text.substr(start, quote - start);
        if (written || inside.find_first_of(std::string{m_delimiter, '\n', '\r'}) != std::string_view::npos) {
            m_neededQuotes = true;
        }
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
