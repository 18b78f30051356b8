#include "catalogue/LargeArray.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {
constexpr size_t hugePage = size_t(2) << 20;
}

void* allocateLarge(size_t bytes)
{
    void* memory = nullptr;
    if (bytes >= hugePage) {
        const size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        memory = std::aligned_alloc(hugePage, rounded);
        if (memory) {
            ::madvise(memory, rounded, MADV_HUGEPAGE); // a hint: without huge pages the memory is as good
        }
    } else {
        memory = std::malloc(bytes > 0 ? bytes : 1);
    }
    if (!memory) {
        throw std::bad_alloc();
    }
    return memory;
}

void LargeFree::operator()(void* memory) const
{
    std::free(memory);
}
