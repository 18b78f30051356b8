#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

// Memory for large arrays of plain records, left unwritten. A large one is asked of the system in huge
// pages where it offers them: the first write to a fresh megabyte then costs one fault instead of 256.
void* allocateLarge(size_t bytes);

struct LargeFree
{
    void operator()(void* memory) const;
};

template <typename T>
using LargeArray = std::unique_ptr<T[], LargeFree>;

template <typename T>
LargeArray<T> makeLargeArray(size_t count)
{
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    return LargeArray<T>(static_cast<T*>(allocateLarge(count * sizeof(T))));
}
