#pragma once

#include "catalogue/LargeArray.h"
#include "catalogue/SortKeys.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct KeySorterEntry
{
    std::uint64_t key;  // one 8-byte chunk of the sort key, in the sort's direction
    std::uint64_t next; // the chunk after it
    std::uint32_t row;
    std::uint32_t length;
};

// Sorts a stretch of row numbers on one column's texts, in one direction; rows whose texts are equal
// keep the order of their row numbers, as a stable sort of rows standing in that order leaves them.
class KeySorter
{
public:
    // A sorter that may take more threads for a large stretch, or one that keeps to its own.
    explicit KeySorter(bool threads = true) : m_threads(threads) {}

    // rows[0, count) are reordered; runStarts[i] becomes 1 where the text of rows[i] differs from
    // that of rows[i - 1], else 0 (runStarts[0] is left alone).
    void sort(std::uint32_t* rows, size_t count, const SortColumn& column, int direction,
              std::uint8_t* runStarts);

private:
    struct Distinct
    {
        SortText text;
        SortKey key;
        size_t count;
        size_t start;
    };

    bool sortFewTexts(std::uint32_t* rows, size_t count, const SortColumn& column, int direction,
                      std::uint8_t* runStarts);
    using Entry = KeySorterEntry;

    using Buckets = std::array<size_t, 2048>; // one for each 11-bit digit

    void makeRoom(size_t count);
    bool dealByDigit(size_t first, size_t end, int shift, Buckets& ends);
    bool dealOnThreads(size_t count, int shift, Buckets& ends);
    void sortEachDigit(size_t first, size_t end, const Buckets& ends, int shift);
    void sortByTwoChunks(size_t first, size_t end, int shift);
    void settleRuns(size_t first, size_t end, size_t chunk, const SortColumn& column, int direction,
                    std::uint8_t* runStarts);
    void settle(size_t first, size_t end, size_t chunk, const SortColumn& column, int direction,
                std::uint8_t* runStarts);

    bool m_threads;
    // Left unwritten until used: a million entries are megabytes that need no zeroing.
    LargeArray<Entry> m_entries;
    LargeArray<Entry> m_spare;
    size_t m_room = 0;
    std::vector<Distinct> m_distinct;
    std::vector<std::uint8_t> m_rowText;
    std::vector<std::uint32_t> m_dealt;
};
