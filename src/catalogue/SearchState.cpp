#include "catalogue/SearchState.h"

#include "catalogue/BookModel.h"
#include "catalogue/BulkWork.h"
#include "catalogue/TextDecoding.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace {
bool isAscii(QStringView text)
{
    char16_t any = 0;
    for (const QChar c : text) {
        any |= c.unicode();
    }
    return any < 0x80;
}

bool isAscii(std::string_view bytes)
{
    unsigned char any = 0;
    for (const char c : bytes) {
        any |= static_cast<unsigned char>(c);
    }
    return any < 0x80;
}

// Whether the cell holds one of the two letters beyond ASCII that ignoring case takes for ASCII ones: the
// long s (U+017F) for s and the Kelvin sign (U+212A) for k.
bool holdsLetterFoldedToAscii(std::string_view cell)
{
    const auto* const p = reinterpret_cast<const unsigned char*>(cell.data());
    const size_t n = cell.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        if ((p[i] == 0xC5 && p[i + 1] == 0xBF) ||
            (p[i] == 0xE2 && i + 2 < n && p[i + 1] == 0x84 && p[i + 2] == 0xAA)) {
            return true;
        }
    }
    return false;
}

char asciiLower(char c)
{
    return static_cast<unsigned>(c - 'A') < 26u ? static_cast<char>(c + 32) : c;
}

// Where both texts are ASCII, ignoring case is lowering A to Z: nothing else folds.
bool asciiHolds(std::string_view cell, const std::string& lower)
{
    const size_t n = lower.size();
    const char* const h = cell.data();
    for (size_t i = 0; i + n <= cell.size(); ++i) {
        if (asciiLower(h[i]) != lower[0]) {
            continue;
        }
        size_t k = 1;
        while (k < n && asciiLower(h[i + k]) == lower[k]) {
            ++k;
        }
        if (k == n) {
            return true;
        }
    }
    return false;
}
} // namespace

SearchRule::SearchRule(const QString& text) : m_text(text), m_matcher(text, searchCase)
{
    if (!text.isEmpty() && isAscii(text)) {
        for (const QChar c : text) {
            m_asciiLower.push_back(asciiLower(static_cast<char>(c.unicode())));
        }
    }
}

bool SearchRule::holds(std::string_view cell) const
{
    // An ASCII text is found in the cell's UTF-8 as it is in its characters: the bytes of every other
    // character lie above ASCII, and only two of those characters fold to ASCII letters.
    if (!m_asciiLower.empty() && (isAscii(cell) || !holdsLetterFoldedToAscii(cell))) {
        return asciiHolds(cell, m_asciiLower);
    }
    // Qt's own search looks at the rest, in the cell's units decoded into memory kept for the next cell.
    std::u16string& units = m_units;
    units.resize(cell.size());
    char16_t* const end = decodeUtf8To(cell, units.data());
    const qsizetype size = end ? end - units.data() : 0;
    return m_matcher.indexIn(QStringView(units.data(), size)) >= 0;
}

bool SearchRule::matches(const BookTable& rows, size_t row) const
{
    for (const int column : searchedColumns) {
        if (holds(rows.cell(row, column))) {
            return true;
        }
    }
    return false;
}

bool IsSearchMatch(const SearchState& state, const BookModel& model, int row, int column)
{
    if (!state.SearchActive || state.SearchText.isEmpty() || row < 0 || row >= model.rowCount()) {
        return false;
    }
    if (!isSearchedColumn(column)) {
        return false;
    }
    // The painter asks cell after cell about one text: the rule is prepared once for it.
    static thread_local std::optional<SearchRule> rule;
    if (!rule || rule->text() != state.SearchText) {
        rule.emplace(state.SearchText);
    }
    return rule->holds(model.cell(row, column));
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
            // After a sort the rows' texts lie all over their blocks: a later row's are asked for ahead.
            if (i + 8 < to) {
                __builtin_prefetch(rows.cell(i + 8, TitleColumn).data());
            }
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

SavedSearch saveThenFind(const BookTable& rows, const QString& text, const std::function<bool()>& save)
{
    long first = -1;
    PoolTask scan([&] { first = firstMatchingRow(text, rows); });
    SavedSearch found;
    found.saved = save();
    scan.finish();
    found.firstRow = first;
    return found;
}
