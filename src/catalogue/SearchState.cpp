#include "catalogue/SearchState.h"

#include "catalogue/BookModel.h"
#include "catalogue/OrderedTasks.h"

#include <algorithm>
#include <atomic>

bool IsSearchMatch(const SearchState& state, const BookModel& model, int row, int column)
{
    if (!state.SearchActive || state.SearchText.isEmpty() || row < 0 || row >= model.rowCount()) {
        return false;
    }
    // One cell at a time a plain search is quicker than preparing a matcher.
    return isSearchedColumn(column) && model.cell(row, column).contains(state.SearchText, searchCase);
}

long firstMatchingRow(const QString& text, const BookTable& rows)
{
    constexpr size_t rowsPerPart = 16384;
    const size_t n = rows.size();
    // The start of the first part known to hold a match: parts after it need not be searched.
    std::atomic<size_t> matchedPart{n};
    const auto scan = [&rows, &text, &matchedPart](size_t from, size_t to) {
        if (from > matchedPart.load(std::memory_order_relaxed)) {
            return -1L;
        }
        const SearchRule rule(text); // a matcher of its own for each thread
        for (size_t i = from; i < to; ++i) {
            if (rule.matches(rows, i)) {
                size_t known = matchedPart.load(std::memory_order_relaxed);
                while (from < known && !matchedPart.compare_exchange_weak(known, from)) {
                }
                return static_cast<long>(i);
            }
        }
        return -1L;
    };
    long first = -1;
    const auto take = [&first](long row) {
        if (first < 0) {
            first = row;
        }
    };
    OrderedTasks<long> tasks(n > rowsPerPart ? bulkWorkThreads() : 1);
    for (size_t from = 0; from < n && first < 0; from += rowsPerPart) {
        const size_t to = std::min(n, from + rowsPerPart);
        tasks.add([&scan, from, to] { return scan(from, to); }, take);
    }
    tasks.finish(take);
    return first;
}
