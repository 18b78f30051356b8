#include "interchange/ExportSegments.h"

#include "interchange/CsvReader.h"
#include "interchange/ExportMapping.h"

#include <algorithm>

namespace {
bool blank(const std::vector<std::string_view>& cells, bool own)
{
    for (const std::string_view c : cells) {
        if (own ? !c.empty() : c.find_first_not_of(" \t\r\n") != std::string_view::npos) {
            return false;
        }
    }
    return true;
}
} // namespace

SegmentRead readSegment(std::string_view text, const ExportLayout& layout, bool skipHeader, bool moreToCome,
                        SegmentWork work)
{
    SegmentRead read;
    const bool counting = work == SegmentWork::Count;
    if (!counting) {
        // A row for each line, and one block for the segment's texts, which are never longer than its text.
        read.books.reserve(size_t(std::count(text.begin(), text.end(), '\n')) + 1);
        read.books.reserveText(std::min(text.size(), size_t(1) << 30) + 1);
    }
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
        if (header) {
            continue;
        }
        if (counting) {
            read.count += !blank(cells, layout.ownExport);
        } else {
            appendBookOfRecord(read.books, layout, cells, reader.mayHoldTabsOrBreaks());
        }
    }
    read.ended = text.size();
    read.books.trimText();
    return read;
}

SegmentJoin::SegmentJoin(const ExportLayout& layout, size_t gatherAfter, SegmentWork work)
    : m_layout(layout), m_gatherAfter(gatherAfter), m_work(work), m_headerPending(layout.header)
{
}

void SegmentJoin::add(SegmentRead& read)
{
    m_books.append(std::move(read.books));
    m_count += read.count;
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
        add(segment.read);
        m_headerPending = m_headerPending && segment.read.ended == 0;
        m_open.assign(segment.text.substr(segment.read.ended));
    } else {
        m_open.append(segment.text);
        SegmentRead again = readSegment(m_open, m_layout, m_headerPending, !segment.last, m_work);
        add(again);
        m_headerPending = m_headerPending && again.ended == 0;
        m_open.erase(0, again.ended);
    }
    m_gathering = m_open.size() > m_gatherAfter;
}

BookTable SegmentJoin::finish()
{
    if (!m_open.empty()) {
        SegmentRead rest = readSegment(m_open, m_layout, m_headerPending, false, m_work);
        add(rest);
        m_open.clear();
    }
    return std::move(m_books);
}
