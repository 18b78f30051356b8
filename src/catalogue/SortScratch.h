#pragma once

#include "catalogue/LargeArray.h"

#include <cstddef>

// The memory a heading sort works in: room for an entry of the sorter per row, which then holds the rows
// as they are put in their new order. It is kept from one sort to the next, so that sorts in a row do not
// each take fresh memory from the system (whose pages cost more to fault in than the sort's work on them),
// until release() gives it back.
class SortScratch
{
public:
    // At least `bytes` of memory, left as the last sort left it.
    void* room(size_t bytes);
    void release();
    // Takes over memory of `bytes` that other work has faulted in already, in place of what it holds.
    void adopt(LargeArray<std::byte> memory, size_t bytes);
    size_t held() const { return m_bytes; }

private:
    LargeArray<std::byte> m_memory;
    size_t m_bytes = 0;
};
