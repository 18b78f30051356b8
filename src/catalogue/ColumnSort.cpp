#include "ColumnSort.h"

#include <algorithm>
#include <numeric>

namespace {
const QString emptyText;

// Case is ignored by comparing case-folded copies; folding each key once keeps the sort O(n log n)
// with cheap comparisons, and runs formed on the same folded keys agree with the order.
QString foldedKey(const QString& text)
{
    return text.toCaseFolded();
}

template <typename Key>
std::vector<size_t> stableOrder(size_t n, int direction, Key key)
{
    std::vector<QString> keys(n);
    for (size_t i = 0; i < n; ++i) {
        keys[i] = foldedKey(key(i));
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    if (direction >= 0) {
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[b] < keys[a]; });
    }
    return order;
}

template <typename T>
void applyOrder(std::vector<T>& items, const std::vector<size_t>& order)
{
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (size_t i : order) {
        sorted.push_back(std::move(items[i]));
    }
    items = std::move(sorted);
}

bool runKeysEqual(const std::vector<QString>& a, const std::vector<QString>& b)
{
    return a == b;
}
} // namespace

const QString& bookCell(const Book& book, int column)
{
    switch (column) {
    case TitleColumn:
        return book.title;
    case AuthorsColumn:
        return book.authors;
    case MediumColumn:
        return book.medium;
    case ReadKeyColumn:
        return book.readKey;
    case GistColumn:
        return book.gist;
    default:
        return emptyText;
    }
}

void sortByColumn(std::vector<Book>& rows, int column, int direction)
{
    if (rows.size() < 2) {
        return;
    }
    const auto order = stableOrder(rows.size(), direction,
                                   [&](size_t i) -> const QString& { return bookCell(rows[i], column); });
    applyOrder(rows, order);
}

void CopyRunToLB2(std::vector<Book>& rows, SortState& state, size_t f, size_t m)
{
    state.LB2.clear();
    state.LB2.reserve(m + 1);
    for (size_t p = f; p <= f + m; ++p) {
        Book& b = rows[p];
        state.LB2.push_back({std::move(b.title), std::move(b.authors), std::move(b.medium),
                             std::move(b.readKey), std::move(b.gist)});
    }
}

void CopyLB2ToRun(std::vector<Book>& rows, SortState& state, size_t f, size_t m)
{
    const size_t count = std::min(m + 1, state.LB2.size());
    for (size_t i = 0; i < count; ++i) {
        ScratchRow& s = state.LB2[i];
        Book& b = rows[f + i];
        b.title = std::move(s[ScratchTitle]);
        b.authors = std::move(s[ScratchAuthors]);
        b.medium = std::move(s[ScratchMedium]);
        b.setRead(s[ScratchReadKey] == u"1");
        b.gist = std::move(s[ScratchGist]);
    }
    state.LB2.clear();
}

void SortWithinRuns(std::vector<Book>& rows, SortState& state, const std::vector<int>& keyColumns,
                    int tieColumn, int direction)
{
    state.keyColumns = keyColumns;
    state.tieColumn = tieColumn;
    state.direction = direction;
    const size_t n = rows.size();
    auto keysOf = [&](size_t row) {
        std::vector<QString> keys;
        keys.reserve(keyColumns.size());
        for (int column : keyColumns) {
            keys.push_back(foldedKey(bookCell(rows[row], column)));
        }
        return keys;
    };
    size_t f = 0;
    std::vector<QString> runKeys = n ? keysOf(0) : std::vector<QString>{};
    while (f < n) {
        size_t last = f;
        std::vector<QString> nextKeys;
        while (last + 1 < n) {
            nextKeys = keysOf(last + 1);
            if (!runKeysEqual(nextKeys, runKeys)) {
                break;
            }
            ++last;
        }
        if (last > f) {
            const size_t m = last - f;
            CopyRunToLB2(rows, state, f, m);
            const auto order = stableOrder(state.LB2.size(), direction, [&](size_t i) -> const QString& {
                return state.LB2[i][static_cast<size_t>(tieColumn)];
            });
            applyOrder(state.LB2, order);
            CopyLB2ToRun(rows, state, f, m);
        }
        f = last + 1;
        runKeys = std::move(nextKeys);
    }
    state.direction = Ascending;
}

void sortByHeading(std::vector<Book>& rows, SortState& state, SortHeading heading, int direction)
{
    switch (heading) {
    case SortHeading::Title:
        sortByColumn(rows, TitleColumn, direction);
        break;
    case SortHeading::Author:
        sortByColumn(rows, AuthorsColumn, direction);
        SortWithinRuns(rows, state, {AuthorsColumn}, ScratchTitle, direction);
        break;
    case SortHeading::Medium:
        sortByColumn(rows, MediumColumn, direction);
        SortWithinRuns(rows, state, {MediumColumn}, ScratchTitle, direction);
        break;
    case SortHeading::Read:
        sortByColumn(rows, ReadKeyColumn, direction);
        SortWithinRuns(rows, state, {ReadKeyColumn}, ScratchAuthors, direction);
        SortWithinRuns(rows, state, {ReadKeyColumn, AuthorsColumn}, ScratchTitle, direction);
        break;
    }
}
