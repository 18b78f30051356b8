#include "catalogue/KeySorter.h"

#include <algorithm>
#include <array>

namespace {
// Texts a column of few distinct texts (media, read keys) may have; beyond it the column is sorted
// by its keys.
constexpr size_t fewTexts = 32;
constexpr size_t radixDigitBits = 11;
constexpr size_t radixBuckets = size_t(1) << radixDigitBits;
constexpr size_t radixPasses = (64 + radixDigitBits - 1) / radixDigitBits;

bool before(int comparison, int direction)
{
    return direction >= 0 ? comparison < 0 : comparison > 0;
}

std::uint64_t directed(std::uint64_t chunk, int direction)
{
    return direction >= 0 ? chunk : ~chunk;
}
} // namespace

void KeySorter::sort(std::uint32_t* rows, size_t count, const SortColumn& column, int direction,
                     std::uint8_t* runStarts)
{
    if (count < 2) {
        return;
    }
    if (count >= 64 && sortFewTexts(rows, count, column, direction, runStarts)) {
        return;
    }
    m_entries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        m_entries[i] = Entry{directed(column.keys[rows[i]].chunks[0], direction), rows[i], 0};
    }
    sortFirstChunks(count);
    settleRuns(0, count, 1, column, direction, runStarts);
    for (size_t i = 0; i < count; ++i) {
        rows[i] = m_entries[i].row;
    }
}

// Each distinct text is ordered once and the rows are dealt out to their text's place in one pass,
// in row order. False, with nothing changed, when the column has more than a few distinct texts.
bool KeySorter::sortFewTexts(std::uint32_t* rows, size_t count, const SortColumn& column, int direction,
                             std::uint8_t* runStarts)
{
    m_distinct.clear();
    m_rowText.resize(count);
    size_t last = 0;
    for (size_t i = 0; i < count; ++i) {
        const SortText text = column.texts[rows[i]];
        const std::uint64_t prefix = column.keys[rows[i]].chunks[0];
        size_t found = m_distinct.size();
        // Rows of one text tend to share it; the text of the row before is tried first.
        for (size_t k = 0; k < m_distinct.size(); ++k) {
            const size_t at = (last + k) % m_distinct.size();
            const Distinct& d = m_distinct[at];
            if (d.text.sameAs(text) || (d.prefix == prefix && compareFolded(d.text, text) == 0)) {
                found = at;
                break;
            }
        }
        if (found == m_distinct.size()) {
            if (m_distinct.size() == fewTexts) {
                return false;
            }
            m_distinct.push_back(Distinct{text, prefix, 0, 0});
        }
        ++m_distinct[found].count;
        m_rowText[i] = static_cast<std::uint8_t>(found);
        last = found;
    }
    std::array<std::uint8_t, fewTexts> ranked{};
    for (size_t k = 0; k < m_distinct.size(); ++k) {
        ranked[k] = static_cast<std::uint8_t>(k);
    }
    std::sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(m_distinct.size()),
              [&](std::uint8_t a, std::uint8_t b) {
                  return before(compareFolded(m_distinct[a].text, m_distinct[b].text), direction);
              });
    size_t next = 0;
    for (size_t k = 0; k < m_distinct.size(); ++k) {
        Distinct& d = m_distinct[ranked[k]];
        d.start = next;
        next += d.count;
    }
    m_dealt.resize(count);
    for (size_t i = 0; i < count; ++i) {
        m_dealt[m_distinct[m_rowText[i]].start++] = rows[i];
    }
    std::copy(m_dealt.begin(), m_dealt.end(), rows);
    std::fill(runStarts + 1, runStarts + count, std::uint8_t(0));
    for (const Distinct& d : m_distinct) {
        const size_t start = d.start - d.count; // each start has moved past its text's rows
        if (start > 0) {
            runStarts[start] = 1;
        }
    }
    return true;
}

// Orders the entries by key, equal keys by row. A stretch of rows always comes in row order (the
// single-column sort takes the whole table in order, and each run of a regroup pass holds rows whose
// earlier keys are equal, so in row order), so a stable radix sort on the keys alone keeps that order.
void KeySorter::sortFirstChunks(size_t count)
{
    if (count < 256) {
        std::sort(
            m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(count),
            [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.row < b.row; });
        return;
    }
    std::vector<std::array<size_t, radixBuckets>> counts(radixPasses);
    for (auto& c : counts) {
        c.fill(0);
    }
    for (size_t i = 0; i < count; ++i) {
        const std::uint64_t key = m_entries[i].key;
        for (size_t pass = 0; pass < radixPasses; ++pass) {
            ++counts[pass][(key >> (pass * radixDigitBits)) & (radixBuckets - 1)];
        }
    }
    m_spare.resize(count);
    for (size_t pass = 0; pass < radixPasses; ++pass) {
        std::array<size_t, radixBuckets>& c = counts[pass];
        const size_t shift = pass * radixDigitBits;
        if (c[(m_entries[0].key >> shift) & (radixBuckets - 1)] == count) {
            continue; // every key has this digit: the pass would move nothing
        }
        size_t next = 0;
        for (size_t& bucket : c) {
            const size_t n = bucket;
            bucket = next;
            next += n;
        }
        for (size_t i = 0; i < count; ++i) {
            const Entry& e = m_entries[i];
            m_spare[c[(e.key >> shift) & (radixBuckets - 1)]++] = e;
        }
        m_entries.swap(m_spare);
    }
}

// Marks where the keys of entries [first, end) change and settles each stretch of equal keys.
void KeySorter::settleRuns(size_t first, size_t end, size_t chunk, const SortColumn& column, int direction,
                           std::uint8_t* runStarts)
{
    for (size_t k = first + 1; k < end; ++k) {
        runStarts[k] = m_entries[k].key != m_entries[k - 1].key ? 1 : 0;
    }
    size_t from = first;
    while (from < end) {
        size_t to = from + 1;
        while (to < end && m_entries[to].key == m_entries[from].key) {
            ++to;
        }
        if (to - from > 1) {
            settle(from, to, chunk, column, direction, runStarts);
        }
        from = to;
    }
}

// Entries [first, end) agree on their texts' chunks before `chunk`: they are ordered by that chunk,
// and so on; where the chunks run out, texts of one short length are equal and the others are put
// in the order of their whole texts. Equal texts stay in row order.
void KeySorter::settle(size_t first, size_t end, size_t chunk, const SortColumn& column, int direction,
                       std::uint8_t* runStarts)
{
    const auto begin = m_entries.begin() + static_cast<std::ptrdiff_t>(first);
    const auto stop = m_entries.begin() + static_cast<std::ptrdiff_t>(end);
    bool ended = true;
    bool oneLength = true;
    const std::uint32_t length = column.keys[m_entries[first].row].length;
    for (size_t k = first; k < end; ++k) {
        const std::uint32_t l = column.keys[m_entries[k].row].length;
        ended = ended && l <= chunk * 8;
        oneLength = oneLength && l == length;
    }
    if (ended && oneLength) {
        return; // the same bytes, all of them read
    }
    if (!ended && chunk < SortKey::chunkCount) {
        for (size_t k = first; k < end; ++k) {
            m_entries[k].key = directed(column.keys[m_entries[k].row].chunks[chunk], direction);
        }
        std::sort(begin, stop, [](const Entry& a, const Entry& b) {
            return a.key != b.key ? a.key < b.key : a.row < b.row;
        });
        settleRuns(first, end, chunk + 1, column, direction, runStarts);
        return;
    }
    const SortText text = column.texts[m_entries[first].row];
    const bool shared =
        std::all_of(begin, stop, [&](const Entry& e) { return column.texts[e.row].sameAs(text); });
    if (shared) {
        return;
    }
    std::sort(begin, stop, [&](const Entry& a, const Entry& b) {
        const int c = compareFolded(column.texts[a.row], column.texts[b.row]);
        return c != 0 ? before(c, direction) : a.row < b.row;
    });
    for (size_t k = first + 1; k < end; ++k) {
        runStarts[k] =
            compareFolded(column.texts[m_entries[k - 1].row], column.texts[m_entries[k].row]) != 0 ? 1 : 0;
    }
}
