#pragma once

#include "catalogue/BookTable.h"
#include "interchange/ExportLayout.h"

#include <memory>
#include <string>
#include <string_view>

// An export read in segments, each cut after a line end and read on a thread of its own as if it began at
// a record's start. A line end may lie inside a quoted field, so a segment's own read is kept only where
// the text before it ended with a whole record; otherwise the record left open is read again with the text
// that follows it. The books come out in file order, exactly as one read of the whole text gives them.

// The books of the text's records (or, counting, only how many there are); with more text to come, a last
// record whose quotes the text ends inside is left for later.
struct SegmentRead
{
    BookTable books;
    size_t count = 0; // of the books, when counting
    size_t ended = 0; // where the last record read whole ended
};
enum class SegmentWork
{
    Books,
    Count
};
SegmentRead readSegment(std::string_view text, const ExportLayout& layout, bool skipHeader, bool moreToCome,
                        SegmentWork work = SegmentWork::Books);

// A segment of the file and its own read, as a task hands it on.
struct Segment
{
    std::unique_ptr<char[]> bytes; // what text views, where the segment owns its bytes
    std::string_view text;
    bool first = false;
    bool last = false;
    SegmentRead read;
};

// The segments' own reads in file order, put together.
class SegmentJoin
{
public:
    // An open record longer than gatherAfter bytes is a quote left open or a huge quoted cell: the rest of
    // the text is then gathered and read in one piece at the end, so that no text is read over and over.
    SegmentJoin(const ExportLayout& layout, size_t gatherAfter, SegmentWork work = SegmentWork::Books);

    void reserve(size_t books) { m_books.reserve(books); }
    void take(Segment segment);
    // The books, once the last segment has been taken; counted() then says how many, when counting.
    BookTable finish();
    size_t counted() const { return m_count; }
    SegmentWork work() const { return m_work; }

private:
    void add(SegmentRead& read);

    const ExportLayout& m_layout;
    size_t m_gatherAfter;
    SegmentWork m_work;
    BookTable m_books;
    size_t m_count = 0;
    std::string m_open; // the text from the start of the record left open on
    bool m_headerPending;
    bool m_gathering = false;
};
