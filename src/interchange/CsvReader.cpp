#include "interchange/CsvReader.h"

CsvReader::CsvReader(QStringView text, QChar delimiter) : m_text(text), m_delimiter(delimiter.unicode()) {}

bool CsvReader::next(std::vector<QStringView>& fields)
{
    fields.clear();
    const qsizetype n = m_text.size();
    if (m_pos >= n) {
        return false;
    }
    m_spans.clear();
    m_written.clear();
    const char16_t* data = m_text.utf16();
    for (;;) {
        if (m_pos < n && data[m_pos] == u'"') {
            readQuoted();
        } else {
            readPlain();
        }
        if (m_pos >= n) {
            break;
        }
        const char16_t c = data[m_pos++];
        if (c == m_delimiter) {
            if (m_pos >= n) {
                m_spans.push_back(Span{m_pos, 0, false});
                break;
            }
            continue;
        }
        if (c == u'\r' && m_pos < n && data[m_pos] == u'\n') {
            ++m_pos;
        }
        break;
    }
    // Views are made once the record is whole: m_written may have moved while it grew.
    fields.reserve(m_spans.size());
    for (const Span& s : m_spans) {
        fields.push_back(s.written ? QStringView(m_written).mid(s.start, s.length)
                                   : m_text.mid(s.start, s.length));
    }
    return true;
}

void CsvReader::readPlain()
{
    const qsizetype n = m_text.size();
    const char16_t* data = m_text.utf16();
    const qsizetype start = m_pos;
    qsizetype p = m_pos;
    while (p < n) {
        const char16_t c = data[p];
        if (c == m_delimiter || c == u'\n' || c == u'\r') {
            break;
        }
        ++p;
    }
    m_spans.push_back(Span{start, p - start, false});
    m_pos = p;
}

void CsvReader::readQuoted()
{
    const qsizetype n = m_text.size();
    const char16_t* data = m_text.utf16();
    qsizetype start = m_pos + 1; // after the opening quote
    qsizetype writtenAt = -1;    // where the field starts in m_written, once it has to be written out
    for (;;) {
        const qsizetype quote = m_text.indexOf(u'"', start);
        if (quote < 0) {
            // Never closed: the rest of the text is the field.
            if (writtenAt >= 0) {
                m_written.append(m_text.mid(start));
            }
            m_pos = n;
            break;
        }
        if (quote + 1 < n && data[quote + 1] == u'"') {
            if (writtenAt < 0) {
                writtenAt = m_written.size();
            }
            m_written.append(m_text.mid(start, quote + 1 - start));
            start = quote + 2;
            continue;
        }
        qsizetype after = quote + 1;
        qsizetype end = after;
        while (end < n && data[end] != m_delimiter && data[end] != u'\n' && data[end] != u'\r') {
            ++end;
        }
        if (writtenAt < 0 && end == after) {
            m_spans.push_back(Span{start, quote - start, false});
            m_pos = end;
            return;
        }
        if (writtenAt < 0) {
            writtenAt = m_written.size();
        }
        m_written.append(m_text.mid(start, quote - start));
        m_written.append(m_text.mid(after, end - after));
        m_pos = end;
        break;
    }
    if (writtenAt < 0) {
        m_spans.push_back(Span{start, n - start, false});
    } else {
        m_spans.push_back(Span{writtenAt, m_written.size() - writtenAt, true});
    }
}
