#pragma once

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

// How many threads the bulk work of a load or a save uses: the machine's cores, at most eight.
inline unsigned bulkWorkThreads()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// Runs tasks on other threads, at most `width` at once, and hands their results to a sink on the calling
// thread in the order the tasks were added. With a width of one every task runs on the calling thread.
// Nothing outlives the object: its end waits for the tasks still running.
template <typename Result>
class OrderedTasks
{
public:
    explicit OrderedTasks(unsigned width) : m_width(std::max(width, 1u)) {}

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
        auto work = std::make_shared<std::packaged_task<Result()>>(std::forward<Task>(task));
        std::future<Result> result = work->get_future();
        try {
            m_threads.emplace_back([work] { (*work)(); });
        } catch (const std::system_error&) {
            // No thread to be had (the system's limit): the task runs here, the order stays.
            (*work)();
        }
        m_running.push_back(std::move(result));
    }

    template <typename Sink>
    void finish(Sink&& sink)
    {
        while (!m_running.empty()) {
            sink(takeOldest());
        }
    }

private:
    Result takeOldest()
    {
        std::future<Result> oldest = std::move(m_running.front());
        m_running.pop_front();
        Result result = oldest.get();
        // Threads whose task is done are let go of, the oldest first.
        while (m_threads.size() > m_running.size()) {
            m_threads.pop_front();
        }
        return result;
    }

    unsigned m_width;
    std::deque<std::future<Result>> m_running;
    std::deque<std::jthread> m_threads; // joined when they are dropped, and at the end
};
