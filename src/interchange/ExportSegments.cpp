#include "interchange/ExportSegments.h"

#include "interchange/CsvReader.h"
#include "interchange/ExportMapping.h"

#include <algorithm>

SegmentRead readSegment(std::string_view text, const ExportLayout& layout, bool skipHeader, bool moreToCome)
{
    SegmentRead read;
    // A row for each line, and one block for the segment's texts, which are never longer than its text.
    read.books.reserve(size_t(std::count(text.begin(), text.end(), '\n')) + 1);
    read.books.reserveText(std::min(text.size(), size_t(1) << 30) + 1);
    CsvReader reader(text, layout.delimiter);
    std::vector<std::string_view> cells;
    for (bool header = skipHeader;; header = false) {
        const size_t start = reader.position();
        if (!reader.next(cells)) {
            break;
        }
        if (moreToCome && reader.endedInQuotes()) {
            read.ended = start;
            read.books.trimText();
            return read;
        }
        if (!header) {
            appendBookOfRecord(read.books, layout, cells, reader.mayHoldTabsOrBreaks());
        }
    }
    read.ended = text.size();
    read.books.trimText();
    return read;
}

SegmentJoin::SegmentJoin(const ExportLayout& layout, size_t gatherAfter)
    : m_layout(layout), m_gatherAfter(gatherAfter), m_headerPending(layout.header)
{
}

void SegmentJoin::take(Segment segment)
{
    if (m_gathering) {
        m_open.append(segment.text);
        return;
    }
    // A segment's own read began at a record's start only where nothing was left open before it; it skipped
    // the header row only if it was the first.
    if (m_open.empty() && (segment.first || !m_headerPending)) {
        m_books.append(std::move(segment.read.books));
        m_headerPending = m_headerPending && segment.read.ended == 0;
        m_open.assign(segment.text.substr(segment.read.ended));
    } else {
        m_open.append(segment.text);
        SegmentRead again = readSegment(m_open, m_layout, m_headerPending, !segment.last);
        m_books.append(std::move(again.books));
        m_headerPending = m_headerPending && again.ended == 0;
        m_open.erase(0, again.ended);
    }
    m_gathering = m_open.size() > m_gatherAfter;
}

BookTable SegmentJoin::finish()
{
    if (!m_open.empty()) {
        m_books.append(readSegment(m_open, m_layout, m_headerPending, false).books);
        m_open.clear();
    }
    return std::move(m_books);
}
