#pragma once

#include <cstddef>
#include <system_error>
#include <thread>

// Below this many rows a second thread costs about what it saves.
constexpr size_t rowsForTwoThreads = size_t(1) << 15;

// Whether onTwoThreads would split this work over two threads.
inline bool splitsOverTwoThreads(size_t count, size_t split)
{
    return count >= rowsForTwoThreads && split > 0 && split < count;
}

// Runs work(first, end) on [0, split) here and on [split, count) on a second thread at the same time,
// and returns when both are done. With fewer rows than pay for a thread, a split at either end, or no
// thread to be had, all of it runs here.

template <typename Work>
void onTwoThreads(size_t count, size_t split, Work work)
{
    if (!splitsOverTwoThreads(count, split)) {
        work(size_t(0), count);
        return;
    }
    std::jthread second;
    try {
        second = std::jthread([&] { work(split, count); });
    } catch (const std::system_error&) {
        work(size_t(0), count); // no thread to be had (the system's limit): all of it here
        return;
    }
    work(size_t(0), split);
}
