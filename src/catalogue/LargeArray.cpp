#include "catalogue/LargeArray.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

LargeMemory allocateFromHeap(size_t bytes)
{
    void* memory = std::malloc(bytes > 0 ? bytes : 1);
    if (!memory) {
        throw std::bad_alloc();
    }
    return {memory, 0};
}

LargeMemory allocatePages(size_t bytes)
{
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t rounded = std::max<size_t>((bytes + page - 1) / page * page, page);
    void* const memory = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return {memory, rounded};
}

LargeMemory allocateLarge(size_t bytes)
{
    constexpr size_t hugePage = hugePageBytes;
    if (bytes < hugePage) {
        return allocateFromHeap(bytes);
    }
    // A huge page more than asked for, so that a start on a huge page's boundary lies inside; the
    // pieces before and after it are given back at once.
    const size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void* const mapped =
        ::mmap(nullptr, rounded + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto first = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (first + hugePage - 1) / hugePage * hugePage;
    if (start > first) {
        ::munmap(mapped, start - first);
    }
    const size_t after = first + rounded + hugePage - (start + rounded);
    if (after > 0) {
        ::munmap(reinterpret_cast<void*>(start + rounded), after);
    }
    void* const memory = reinterpret_cast<void*>(start);
    ::madvise(memory, rounded, MADV_HUGEPAGE); // a hint: without huge pages the memory is as good
    return {memory, rounded};
}

void LargeFree::operator()(void* memory) const
{
    if (mapped > 0) {
        ::munmap(memory, mapped);
    } else {
        std::free(memory);
    }
}
