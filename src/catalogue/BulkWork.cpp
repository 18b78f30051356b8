#include "catalogue/BulkWork.h"

#include "catalogue/CpuLimit.h"

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

unsigned bulkWorkThreads()
{
    // Qt counts the processors of the process's affinity mask, not the machine's; a control group may
    // allow less time than they have.
    const auto allowed = static_cast<unsigned>(std::max(QThread::idealThreadCount(), 1));
    const unsigned limit = cgroupCpuLimit();
    return limit != 0 ? std::min(allowed, limit) : allowed;
}

size_t threadPartsFor(size_t count)
{
    if (count < rowsForTwoThreads) {
        return 1;
    }
    return std::clamp<size_t>(count / (rowsForTwoThreads / 2), 1, std::min<size_t>(bulkWorkThreads(), 16));
}

std::vector<size_t> equalBounds(size_t count, size_t parts)
{
    std::vector<size_t> bounds;
    for (size_t k = 0; k <= parts; ++k) {
        bounds.push_back(count / parts * k + std::min(k, count % parts));
    }
    return bounds;
}

size_t partStartingAt(const std::vector<size_t>& bounds, size_t first)
{
    return static_cast<size_t>(std::lower_bound(bounds.begin(), bounds.end(), first) - bounds.begin());
}

namespace {
// The pool of bulk work, made on first use and never destroyed: when a thread cannot be started, Qt 6.4's
// pool counts it as busy for good, and its end (or the application's, for the global pool) would wait for
// it forever. Its threads end with the process; every operation has waited for its own work by then.
QThreadPool& pool()
{
    static QThreadPool* const threads = new QThreadPool;
    return *threads;
}

// Parts taken by whichever thread comes next. A pool thread that starts after the last part was taken finds
// none left, and touches nothing but this state, which it shares.
struct Parts
{
    explicit Parts(size_t count, const std::function<void(size_t)>& part) : count(count), part(&part) {}

    // Runs the next part not yet taken; false when none is left.
    bool runNext()
    {
        const size_t k = next.fetch_add(1, std::memory_order_relaxed);
        if (k >= count) {
            return false;
        }
        std::exception_ptr thrown;
        try {
            (*part)(k);
        } catch (...) {
            thrown = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        if (thrown && !error) {
            error = thrown;
        }
        if (++done == count) {
            allDone.notify_all();
        }
        return true;
    }

    const size_t count;
    const std::function<void(size_t)>* const part;
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable allDone;
    size_t done = 0;
    std::exception_ptr error;
};
} // namespace

void runParts(size_t count, const std::function<void(size_t)>& part)
{
    if (count == 0) {
        return;
    }
    if (count == 1) {
        part(0);
        return;
    }
    const auto parts = std::make_shared<Parts>(count, part);
    // The sort's passes run on threads made for the pass: on the pool, the sorts of a million books took
    // up to a quarter longer (measured, with half as many page faults again; the cause is not pinned down).
    std::vector<std::jthread> crew;
    for (size_t i = 0; i + 1 < count; ++i) {
        try {
            crew.emplace_back([parts] {
                while (parts->runNext()) {
                }
            });
        } catch (const std::system_error&) {
            break; // no thread to be had (the system's limit): the parts left are run here
        }
    }
    while (parts->runNext()) {
    }
    std::unique_lock lock(parts->mutex);
    parts->allDone.wait(lock, [&] { return parts->done == count; });
    if (parts->error) {
        std::rethrow_exception(parts->error);
    }
}

struct PoolTask::State
{
    std::function<void()> work;
    std::atomic<bool> taken{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr error;

    // Runs the work unless another thread has taken it; false when it had.
    bool runIfFree()
    {
        if (taken.exchange(true, std::memory_order_acq_rel)) {
            return false;
        }
        std::exception_ptr thrown;
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
        work = nullptr; // what the work holds is let go of on the thread that ran it
        const std::lock_guard lock(mutex);
        error = thrown;
        done = true;
        ended.notify_all();
        return true;
    }

    void waitForEnd()
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return done; });
    }
};

PoolTask::PoolTask(std::function<void()> work) : m_state(std::make_shared<State>())
{
    m_state->work = std::move(work);
    pool().start([state = m_state] { state->runIfFree(); });
}

PoolTask::~PoolTask()
{
    cancel();
}

void PoolTask::finish()
{
    if (!m_state->runIfFree()) {
        m_state->waitForEnd();
    }
    if (std::exception_ptr error = std::exchange(m_state->error, nullptr)) {
        std::rethrow_exception(error);
    }
}

void PoolTask::cancel()
{
    if (m_state->taken.exchange(true, std::memory_order_acq_rel)) {
        m_state->waitForEnd();
        return;
    }
    m_state->work = nullptr;
}
