#pragma once

#include <cstddef>
#include <thread>

// Below this many rows a second thread costs about what it saves.
constexpr size_t rowsForTwoThreads = size_t(1) << 15;

// Runs work(first, end) on [0, split) here and on [split, count) on a second thread at the same time,
// and returns when both are done. With fewer rows than pay for a thread, or a split at either end,
// all of it runs here.
inline bool splitsOverTwoThreads(size_t count, size_t split)
{
    return count >= rowsForTwoThreads && split > 0 && split < count;
}

template <typename Work>
void onTwoThreads(size_t count, size_t split, Work work)
{
    if (!splitsOverTwoThreads(count, split)) {
        work(size_t(0), count);
        return;
    }
    std::jthread second([&] { work(split, count); });
    work(size_t(0), split);
}
