#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// Below this many rows a second thread costs about what it saves.
constexpr size_t rowsForTwoThreads = size_t(1) << 15;

// How many parts bulk work on count rows is worth splitting into, one thread each.
inline size_t threadPartsFor(size_t count)
{
    if (count < rowsForTwoThreads) {
        return 1;
    }
    const size_t cores = std::max(std::thread::hardware_concurrency(), 1u);
    return std::clamp<size_t>(count / (rowsForTwoThreads / 2), 1, std::min<size_t>(cores, 16));
}

// The bounds of [0, count) cut into parts of about equal size: part k is [bounds[k], bounds[k + 1]).
inline std::vector<size_t> equalBounds(size_t count, size_t parts)
{
    std::vector<size_t> bounds;
    for (size_t k = 0; k <= parts; ++k) {
        bounds.push_back(count / parts * k + std::min(k, count % parts));
    }
    return bounds;
}

// Which part of bounds begins at first.
inline size_t partStartingAt(const std::vector<size_t>& bounds, size_t first)
{
    return static_cast<size_t>(std::lower_bound(bounds.begin(), bounds.end(), first) - bounds.begin());
}

// Runs work(first, end) on the parts [bounds[k], bounds[k + 1]) at the same time, the first here and each
// other on a thread of its own, and returns when all are done. A part for which no thread is to be had (the
// system's limit) runs here.
template <typename Work>
void onThreadParts(const std::vector<size_t>& bounds, Work work)
{
    if (bounds.size() < 2) {
        return;
    }
    std::vector<std::jthread> threads;
    std::vector<size_t> left;
    for (size_t k = 1; k + 1 < bounds.size(); ++k) {
        try {
            threads.emplace_back([&work, first = bounds[k], end = bounds[k + 1]] { work(first, end); });
        } catch (const std::system_error&) {
            left.push_back(k);
        }
    }
    work(bounds[0], bounds[1]);
    for (const size_t k : left) {
        work(bounds[k], bounds[k + 1]);
    }
}

// The same over [0, count) in parts of about equal size.
template <typename Work>
void onEqualParts(size_t count, Work work)
{
    onThreadParts(equalBounds(count, threadPartsFor(count)), work);
}
