#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The one place where the catalogue's bulk work is spread over threads: the load's blocks, the save's
// runs of rows, Find's scan and the freeing of old rows on a Qt thread pool whose threads are made once and
// kept; the sort's passes on threads made for each pass (runParts). Every wait also runs the work that no
// other thread has begun, so the work gets done when no thread can be had, and work started from a pool
// thread cannot wait on itself.

// How many threads bulk work may use: the processors this process may run on, or fewer where its control
// group allows less processor time.
unsigned bulkWorkThreads();

// Below this many rows a second thread costs about what it saves.
constexpr size_t rowsForTwoThreads = size_t(1) << 15;

// How many parts bulk work on count rows is worth splitting into.
size_t threadPartsFor(size_t count);

// The bounds of [0, count) cut into parts of about equal size: part k is [bounds[k], bounds[k + 1]).
std::vector<size_t> equalBounds(size_t count, size_t parts);

// Which part of bounds begins at first.
size_t partStartingAt(const std::vector<size_t>& bounds, size_t first);

// Runs part(k) for every k in [0, count), on this thread and on at most count - 1 threads made for the
// call, and returns when all are done. An exception thrown by a part is thrown here once all are done.
void runParts(size_t count, const std::function<void(size_t)>& part);

// Runs work(first, end) on the parts [bounds[k], bounds[k + 1]) at the same time, and returns when all are
// done.
template <typename Work>
void onThreadParts(const std::vector<size_t>& bounds, Work work)
{
    if (bounds.size() < 2) {
        return;
    }
    runParts(bounds.size() - 1, [&](size_t k) { work(bounds[k], bounds[k + 1]); });
}

// The same over [0, count) in parts of about equal size.
template <typename Work>
void onEqualParts(size_t count, Work work)
{
    onThreadParts(equalBounds(count, threadPartsFor(count)), work);
}

// One piece of work handed to the pool. It runs once: on a pool thread, or on the thread that waits for it
// if no pool thread has taken it by then.
class PoolTask
{
public:
    explicit PoolTask(std::function<void()> work);
    ~PoolTask();
    PoolTask(const PoolTask&) = delete;
    PoolTask& operator=(const PoolTask&) = delete;

    // Runs the work here if no pool thread has begun it, else waits for its end; then throws what it threw.
    void finish();
    // The same, except that work not yet begun is dropped.
    void cancel();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Runs tasks on the pool, at most `width` at once, and hands their results to a sink on the calling thread
// in the order the tasks were added. With a width of one every task runs on the calling thread. Nothing
// outlives the object: its end drops the tasks not yet begun and waits for those running.
template <typename Result>
class OrderedTasks
{
public:
    explicit OrderedTasks(unsigned width) : m_width(std::max(width, 1u)) {}
    OrderedTasks(const OrderedTasks&) = delete;
    OrderedTasks& operator=(const OrderedTasks&) = delete;
    ~OrderedTasks()
    {
        for (Pending& p : m_running) {
            p.task->cancel();
        }
    }

    template <typename Task, typename Sink>
    void add(Task&& task, Sink&& sink)
    {
        if (m_width == 1) {
            sink(task());
            return;
        }
        if (m_running.size() >= m_width) {
            sink(takeOldest());
        }
        auto result = std::make_shared<std::optional<Result>>();
        auto work = std::make_shared<std::decay_t<Task>>(std::forward<Task>(task));
        m_running.push_back(
            Pending{result, std::make_unique<PoolTask>([result, work] { result->emplace((*work)()); })});
    }

    template <typename Sink>
    void finish(Sink&& sink)
    {
        while (!m_running.empty()) {
            sink(takeOldest());
        }
    }

private:
    struct Pending
    {
        std::shared_ptr<std::optional<Result>> result;
        std::unique_ptr<PoolTask> task;
    };

    Result takeOldest()
    {
        Pending oldest = std::move(m_running.front());
        m_running.pop_front();
        oldest.task->finish();
        return std::move(**oldest.result);
    }

    unsigned m_width;
    std::deque<Pending> m_running;
};
