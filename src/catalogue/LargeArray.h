#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

// Memory for large arrays of plain records, left unwritten. A large one is mapped from the system on its
// own, in huge pages where the system offers them (the first write to a fresh megabyte then costs one
// fault instead of 256), and given back to the system whole when it is freed: the heap would keep the
// pages of a freed sort's arrays, so that every sort of a large table left the program larger.
struct LargeMemory
{
    void* memory = nullptr;
    size_t mapped = 0; // bytes mapped for it, or 0 for memory of the heap
};
LargeMemory allocateLarge(size_t bytes);
// Memory of the heap, whatever its size.
LargeMemory allocateFromHeap(size_t bytes);
// Memory mapped on its own in ordinary pages, whatever its size: only the pages written cost memory, none
// is faulted in a huge page at a time, and it all goes back to the system when freed.
LargeMemory allocatePages(size_t bytes);

// The size of a huge page: an array of at least this many bytes is mapped on its own, in huge pages.
constexpr size_t hugePageBytes = size_t(2) << 20;

struct LargeFree
{
    size_t mapped = 0;
    void operator()(void* memory) const;
};

template <typename T>
using LargeArray = std::unique_ptr<T[], LargeFree>;

// An array of count records in memory of the allocation given (allocateLarge unless told).
template <typename T>
LargeArray<T> makeLargeArray(size_t count, LargeMemory (*allocate)(size_t) = allocateLarge)
{
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    const LargeMemory large = allocate(count * sizeof(T));
    return LargeArray<T>(static_cast<T*>(large.memory), LargeFree{large.mapped});
}
