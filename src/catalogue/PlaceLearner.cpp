#include "catalogue/PlaceLearner.h"

#include "catalogue/ColumnSort.h"
#include "catalogue/KeySorter.h"
#include "catalogue/LargeArray.h"
#include "catalogue/PendingOrder.h"

#include <numeric>

PlaceLearner::~PlaceLearner()
{
    settle();
}

PlaceLearner::Learnt PlaceLearner::learnColumn(const BookTable& rows, int column,
                                               const std::atomic<bool>& stop, KeySorterEntry* room)
{
    const size_t n = rows.size();
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), std::uint32_t(0));
    std::vector<std::uint8_t> runStarts(n, 0);
    if (n > 0) {
        runStarts[0] = 1;
    }
    // One thread: this runs while the window waits, and leaves the other processors to it.
    KeySorter sorter(false, &stop);
    sorter.sort(order.data(), n, SortColumn(rows, column), Ascending, runStarts.data(), room);
    if (stop) {
        return Learnt{column, {}, 0};
    }
    Learnt learnt{column, std::vector<std::uint32_t>(n), 0};
    std::uint32_t run = 0;
    for (size_t i = 0; i < n; ++i) {
        run += runStarts[i];
        learnt.places[order[i]] = run - 1;
    }
    learnt.count = run;
    return learnt;
}

void PlaceLearner::start(const BookTable& rows, Work work, std::function<void()> done)
{
    if (m_thread || (work.columns.empty() && work.headings.empty())) {
        return;
    }
    m_stop = false;
    m_handedOver = false;
    m_settled = Settled{};
    m_thread.reset(QThread::create([this, &rows, work = std::move(work), done = std::move(done)] {
        Settled& settled = m_settled;
        const size_t n = std::max<size_t>(rows.size(), 1);
        // A sort on places alone works in three numbers a row.
        settled.roomBytes = work.columns.empty() ? n * 3 * sizeof(std::uint32_t) : n * sizeof(KeySorterEntry);
        settled.room = makeLargeArray<std::byte>(settled.roomBytes);
        for (const int column : work.columns) {
            if (m_stop) {
                break;
            }
            Learnt learnt =
                learnColumn(rows, column, m_stop, reinterpret_cast<KeySorterEntry*>(settled.room.get()));
            if (learnt.places.empty()) {
                break;
            }
            settled.columns.push_back(std::move(learnt));
        }
        const auto placesOf = [&](int column) {
            for (const Learnt& learnt : settled.columns) {
                if (learnt.column == column) {
                    return ColumnPlaces{learnt.places.data(), learnt.count};
                }
            }
            for (const auto& [known, places] : work.known) {
                if (known == column) {
                    return places;
                }
            }
            return ColumnPlaces{};
        };
        for (const SortHeading heading : work.headings) {
            if (m_stop) {
                break;
            }
            PendingOrder order(rows.size(), settled.room.get());
            if (planHeadingSort(order, heading, Ascending, placesOf, &m_stop)) {
                settled.sorts.push_back(
                    PlannedSort{heading, Ascending, order.takeOrder(), order.takeRegrouped()});
            }
        }
        // What the thread wrote, its memory and what it learnt, is handed over through this flag, in
        // code of our own: the waiting in QThread::wait is Qt's, which the thread checker cannot see.
        m_handedOver.store(true, std::memory_order_release);
        done();
    }));
    m_thread->start(QThread::IdlePriority);
}

PlaceLearner::Settled PlaceLearner::settle()
{
    if (!m_thread) {
        return {};
    }
    m_stop = true;
    m_thread->wait();
    m_thread.reset();
    // False only when no thread could be started: then nothing was learnt or written.
    if (!m_handedOver.load(std::memory_order_acquire)) {
        return {};
    }
    return std::move(m_settled);
}
