#pragma once

#include "catalogue/SortKeys.h"

#include <cstdint>
#include <vector>

// Sorts a stretch of row numbers on one column's texts, in one direction; rows whose texts are equal
// keep the order of their row numbers, as a stable sort of rows standing in that order leaves them.
class KeySorter
{
public:
    // rows[0, count) are reordered; runStarts[i] becomes 1 where the text of rows[i] differs from
    // that of rows[i - 1], else 0 (runStarts[0] is left alone).
    void sort(std::uint32_t* rows, size_t count, const SortColumn& column, int direction,
              std::uint8_t* runStarts);

private:
    struct Entry
    {
        std::uint64_t key;
        std::uint32_t row;
        std::uint32_t unused;
    };
    struct Distinct
    {
        SortText text;
        std::uint64_t prefix;
        size_t count;
        size_t start;
    };

    bool sortFewTexts(std::uint32_t* rows, size_t count, const SortColumn& column, int direction,
                      std::uint8_t* runStarts);
    void sortFirstChunks(size_t count);
    void settleRuns(size_t first, size_t end, size_t chunk, const SortColumn& column, int direction,
                    std::uint8_t* runStarts);
    void settle(size_t first, size_t end, size_t chunk, const SortColumn& column, int direction,
                std::uint8_t* runStarts);

    std::vector<Entry> m_entries;
    std::vector<Entry> m_spare;
    std::vector<Distinct> m_distinct;
    std::vector<std::uint8_t> m_rowText;
    std::vector<std::uint32_t> m_dealt;
};
