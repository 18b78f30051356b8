#pragma once

#include "catalogue/BookTable.h"
#include "catalogue/ColumnSort.h"
#include "catalogue/KeySorter.h"
#include "catalogue/LargeArray.h"

#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Learns the places of a table's key columns (what SortRanks keeps) on a thread of its own at idle
// priority, column after column, while the window waits for the user: a later click on a heading then
// sorts without reading a text. Then it works out the sorts of headings whose key columns' places are
// all known, so that a click on one of them only moves the rows. The table must not change while it
// learns: its owner calls settle() before every change, which stops the learning within a few
// milliseconds and keeps the columns and sorts done.
class PlaceLearner
{
public:
    struct Learnt
    {
        int column;
        std::vector<std::uint32_t> places;
        std::uint32_t count;
    };
    struct Settled
    {
        std::vector<Learnt> columns;
        std::vector<PlannedSort> sorts;
        // The memory the sorter worked in, room for an entry of the sorter per row: what a heading sort
        // of the same table works in too.
        LargeArray<std::byte> room;
        size_t roomBytes = 0;
    };

    PlaceLearner() = default;
    PlaceLearner(const PlaceLearner&) = delete;
    PlaceLearner& operator=(const PlaceLearner&) = delete;
    ~PlaceLearner();

    // Starts learning the columns of rows in their order, then working out the ascending sorts of the
    // headings, from those columns' places and the places known (which must stay as they are until the
    // learning is settled); done() runs on the learning thread at the end. Nothing is started while an
    // earlier learning has not been settled.
    struct Work
    {
        std::vector<int> columns;
        std::vector<std::pair<int, ColumnPlaces>> known;
        std::vector<SortHeading> headings;
    };
    void start(const BookTable& rows, Work work, std::function<void()> done);
    bool running() const { return m_thread != nullptr; }
    bool finished() const { return m_thread && m_thread->isFinished(); }
    // Stops the learning, waits for its thread and hands over every column learnt to the end, for the
    // table as it was when start was called.
    Settled settle();

private:
    // The places of one column of rows: each row's place among the column's texts as the sorts order
    // them, in row order, and how many places there are; nothing (no places) when stop is set before the
    // end. The sorter works in room, an entry per row.
    static Learnt learnColumn(const BookTable& rows, int column, const std::atomic<bool>& stop,
                              KeySorterEntry* room);

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_handedOver{false};
    Settled m_settled;
};
