#pragma once

#include "catalogue/SortKeys.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

struct KeySorterEntry
{
    std::uint64_t key;   // one 8-byte chunk of the sort key, in the sort's direction
    std::uint64_t next;  // the chunk after it
    std::uint64_t third; // the key's last chunk
    std::uint32_t row;
    std::uint32_t length;
};
static_assert(SortKey::chunkCount == 3);

// Sorts a stretch of row numbers on one column's texts, in one direction; rows whose texts are equal
// keep the order of their row numbers, as a stable sort of rows standing in that order leaves them.
class KeySorter
{
public:
    // A sorter that may take more threads for a large stretch, or one that keeps to its own. One given a
    // stop flag gives up soon after the flag is set, leaving rows in no order of account.
    explicit KeySorter(bool threads = true, const std::atomic<bool>* stop = nullptr)
        : m_threads(threads), m_stop(stop)
    {
    }

    // rows[0, count) are reordered; runStarts[i] becomes 1 where the text of rows[i] differs from
    // that of rows[i - 1], else 0 (runStarts[0] is left alone). room holds count entries, the memory the
    // sort works in; what it holds before and after is of no account. rows[count, count + following)
    // are rows sorted next, whose texts are asked for ahead.
    void sort(std::uint32_t* rows, size_t count, const SortColumn& column, int direction,
              std::uint8_t* runStarts, KeySorterEntry* room, size_t following = 0);

private:
    struct Distinct
    {
        SortText text;
        SortKey key;
        size_t count;
        size_t start;
    };

    bool sortFewTexts(std::uint32_t* rows, size_t count, const SortColumn& column, int direction,
                      std::uint8_t* runStarts, KeySorterEntry* room);
    using Entry = KeySorterEntry;

    using Buckets = std::array<size_t, 2048>; // one for each 11-bit digit

    bool dealByDigit(size_t first, size_t end, int shift, Buckets& ends, bool threads);
    void sortEachDigit(size_t first, size_t end, const Buckets& ends, int shift);
    void sortByTwoChunks(size_t first, size_t end, int shift);
    void settleRuns(size_t first, size_t end, size_t chunk, const SortColumn& column, int direction,
                    std::uint8_t* runStarts);
    void settle(size_t first, size_t end, size_t chunk, const SortColumn& column, int direction,
                std::uint8_t* runStarts);

    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

    bool m_threads;
    const std::atomic<bool>* m_stop;
    Entry* m_entries = nullptr;
    std::vector<Distinct> m_distinct;
};
