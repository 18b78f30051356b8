#include "catalogue/LargeArray.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {
constexpr size_t hugePage = hugePageBytes;
}

LargeMemory allocateLarge(size_t bytes)
{
    if (bytes < hugePage) {
        void* memory = std::malloc(bytes > 0 ? bytes : 1);
        if (!memory) {
            throw std::bad_alloc();
        }
        return {memory, 0};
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
