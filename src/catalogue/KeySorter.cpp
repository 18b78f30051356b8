#include "catalogue/KeySorter.h"

#include "catalogue/BulkWork.h"

#include <algorithm>
#include <array>

namespace {
// Texts a column of few distinct texts (media, read keys) may have; beyond it the column is sorted
// by its keys.
constexpr size_t fewTexts = 32;
constexpr size_t radixDigitBits = 11;
// Up to this many entries are sorted by comparison: dealing out fewer costs more in its counts of every
// digit than it saves.
constexpr size_t sortedByComparison = 1024;
constexpr size_t radixBuckets = size_t(1) << radixDigitBits;
// The top digit of a key: its 11 highest bits.
constexpr int topDigitShift = 64 - static_cast<int>(radixDigitBits);
// How far ahead the texts of the rows to come are asked for, and, further ahead, the records that tell
// where the texts lie: rows taken out of order find neither in the cache.
constexpr size_t textsAhead = 16;
constexpr size_t recordsAhead = 2 * textsAhead;

bool before(int comparison, int direction)
{
    return direction >= 0 ? comparison < 0 : comparison > 0;
}

std::uint64_t directed(std::uint64_t chunk, int direction)
{
    return direction >= 0 ? chunk : ~chunk;
}

// Keys of texts up to 24 bytes long hold them whole: equal keys, equal texts.
bool sameKey(const SortKey& a, const SortKey& b)
{
    return a.length == b.length && a.chunks[0] == b.chunks[0] && a.chunks[1] == b.chunks[1] &&
           a.chunks[2] == b.chunks[2];
}
} // namespace

void KeySorter::sort(std::uint32_t* rows, size_t count, const SortColumn& column, int direction,
                     std::uint8_t* runStarts, KeySorterEntry* room, size_t following)
{
    if (count < 2) {
        return;
    }
    if (count >= 64 && sortFewTexts(rows, count, column, direction, runStarts, room)) {
        return;
    }
    m_entries = room;
    const bool threads = m_threads && threadPartsFor(count) > 1;
    const auto fill = [&](size_t first, size_t end) {
        // The rows after the last part are the caller's next ones.
        const size_t readable = end == count ? end + following : end;
        for (size_t i = first; i < std::min(readable, first + recordsAhead); ++i) {
            column.prefetchRecord(rows[i]);
        }
        for (size_t i = first; i < std::min(end, first + textsAhead); ++i) {
            column.prefetch(rows[i]);
        }
        for (size_t i = first; i < end; ++i) {
            if (i % 4096 == 0 && stopped()) {
                return;
            }
            if (i + recordsAhead < readable) {
                column.prefetchRecord(rows[i + recordsAhead]);
            }
            if (i + textsAhead < readable) {
                column.prefetch(rows[i + textsAhead]);
            }
            const SortKey key = column.key(rows[i]);
            m_entries[i] = Entry{directed(key.chunks[0], direction), directed(key.chunks[1], direction),
                                 directed(key.chunks[2], direction), rows[i], key.length};
        }
    };
    if (threads) {
        onEqualParts(count, fill);
    } else {
        fill(0, count);
    }
    Buckets ends;
    if (threads && dealByDigit(0, count, topDigitShift, ends, true)) {
        // Dealt by their first digit, the entries split into parts that hold different digits, so
        // nothing equal spans two, and each is sorted on a thread of its own.
        const size_t parts = threadPartsFor(count);
        std::vector<size_t> bounds{0};
        for (size_t k = 1; k < parts; ++k) {
            const size_t split = *std::lower_bound(ends.begin(), ends.end(), count / parts * k);
            if (split > bounds.back() && split < count) {
                bounds.push_back(split);
            }
        }
        bounds.push_back(count);
        onThreadParts(bounds, [&](size_t first, size_t end) {
            sortEachDigit(first, end, ends, topDigitShift - static_cast<int>(radixDigitBits));
            settleRuns(first, end, 2, column, direction, runStarts);
        });
        for (size_t k = 1; k + 1 < bounds.size(); ++k) {
            runStarts[bounds[k]] = 1;
        }
    } else {
        if (stopped()) {
            return;
        }
        sortByTwoChunks(0, count, topDigitShift);
        if (stopped()) {
            return;
        }
        settleRuns(0, count, 2, column, direction, runStarts);
    }
    for (size_t i = 0; i < count; ++i) {
        rows[i] = m_entries[i].row;
    }
}

// Each distinct text is ordered once and the rows are dealt out to their text's place in one pass,
// in row order. A large stretch is read in parts on threads of their own, each finding the texts of its
// rows, and its rows follow those of the parts before within each text. False, with nothing changed,
// when the column has more than a few distinct texts.
bool KeySorter::sortFewTexts(std::uint32_t* rows, size_t count, const SortColumn& column, int direction,
                             std::uint8_t* runStarts, KeySorterEntry* room)
{
    // The rows dealt out, and each row's text, in the room of the entries, which this way needs none.
    static_assert(sizeof(KeySorterEntry) >= sizeof(std::uint32_t) + sizeof(std::uint8_t));
    auto* const dealt = reinterpret_cast<std::uint32_t*>(room);
    auto* const rowText = reinterpret_cast<std::uint8_t*>(dealt + count);
    const size_t parts = m_threads ? threadPartsFor(count) : 1;
    const std::vector<size_t> bounds = equalBounds(count, parts);
    struct Part
    {
        std::vector<Distinct> distinct;
        std::array<std::uint8_t, fewTexts> global{};
        bool tooMany = false;
    };
    std::vector<Part> found(parts);
    onThreadParts(bounds, [&](size_t first, size_t end) {
        Part& part = found[partStartingAt(bounds, first)];
        std::vector<Distinct>& distinct = part.distinct;
        size_t last = 0;
        for (size_t i = first; i < end; ++i) {
            if (i + recordsAhead < end) {
                column.prefetchRecord(rows[i + recordsAhead]);
            }
            if (i + textsAhead < end) {
                column.prefetch(rows[i + textsAhead]);
            }
            // Rows of one text mostly share it unit for unit, which tells without a key; the text of the
            // row before is tried first.
            const SortText text = column.text(rows[i]);
            size_t at = distinct.size();
            for (size_t k = 0; k < distinct.size(); ++k) {
                const size_t tried = (last + k) % distinct.size();
                if (text.sameUnits(distinct[tried].text)) {
                    at = tried;
                    break;
                }
            }
            if (at < distinct.size()) {
                ++distinct[at].count;
                rowText[i] = static_cast<std::uint8_t>(at);
                last = at;
                continue;
            }
            const SortKey key = sortKey(text);
            for (size_t k = 0; k < distinct.size(); ++k) {
                const size_t tried = (last + k) % distinct.size();
                const Distinct& d = distinct[tried];
                if (sameKey(d.key, key) &&
                    (key.length < SortKey::longer || compareFolded(d.text, text) == 0)) {
                    at = tried;
                    break;
                }
            }
            if (at == distinct.size()) {
                if (distinct.size() == fewTexts) {
                    part.tooMany = true;
                    return;
                }
                distinct.push_back(Distinct{text, key, 0, 0});
            }
            ++distinct[at].count;
            rowText[i] = static_cast<std::uint8_t>(at);
            last = at;
        }
    });
    // The parts' texts as one list.
    m_distinct.clear();
    for (Part& part : found) {
        if (part.tooMany) {
            return false;
        }
        for (size_t k = 0; k < part.distinct.size(); ++k) {
            const Distinct& d = part.distinct[k];
            size_t at = 0;
            while (at < m_distinct.size() &&
                   !(sameKey(m_distinct[at].key, d.key) && compareFolded(m_distinct[at].text, d.text) == 0)) {
                ++at;
            }
            if (at == m_distinct.size()) {
                if (m_distinct.size() == fewTexts) {
                    return false;
                }
                m_distinct.push_back(Distinct{d.text, d.key, 0, 0});
            }
            part.global[k] = static_cast<std::uint8_t>(at);
        }
    }
    std::array<std::uint8_t, fewTexts> ranked{};
    for (size_t k = 0; k < m_distinct.size(); ++k) {
        ranked[k] = static_cast<std::uint8_t>(k);
    }
    std::sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(m_distinct.size()),
              [&](std::uint8_t a, std::uint8_t b) {
                  return before(compareFolded(m_distinct[a].text, m_distinct[b].text), direction);
              });
    // Where each part's rows of each text go: the texts in order, within a text the parts in order.
    std::fill(runStarts + 1, runStarts + count, std::uint8_t(0));
    size_t next = 0;
    for (size_t r = 0; r < m_distinct.size(); ++r) {
        const size_t text = ranked[r];
        if (next > 0) {
            runStarts[next] = 1;
        }
        for (Part& part : found) {
            for (size_t k = 0; k < part.distinct.size(); ++k) {
                if (part.global[k] == text) {
                    part.distinct[k].start = next;
                    next += part.distinct[k].count;
                }
            }
        }
    }
    onThreadParts(bounds, [&](size_t first, size_t end) {
        std::vector<Distinct>& distinct = found[partStartingAt(bounds, first)].distinct;
        for (size_t i = first; i < end; ++i) {
            dealt[distinct[rowText[i]].start++] = rows[i];
        }
    });
    std::copy(dealt, dealt + count, rows);
    return true;
}

namespace {
size_t digitOf(std::uint64_t key, int shift)
{
    return static_cast<size_t>(key >> shift) & (radixBuckets - 1);
}
bool sameChunks(const KeySorterEntry& a, const KeySorterEntry& b)
{
    return a.key == b.key && a.next == b.next;
}
// A type of its own, not a function pointer, so that the sorts inline it.
struct ByTwoChunks
{
    bool operator()(const KeySorterEntry& a, const KeySorterEntry& b) const
    {
        if (a.key != b.key) {
            return a.key < b.key;
        }
        return a.next != b.next ? a.next < b.next : a.row < b.row;
    }
};
} // namespace

// Deals entries [first, end) out by the key's digit at shift, in place: the entries of each digit end
// up together, the digits in order, in no particular order within a digit (the sorts within a digit order
// equal keys by row). ends[d] becomes where the entries of digit d end. The digits are counted on
// threads when asked. False, with nothing moved, when one digit holds them all.
bool KeySorter::dealByDigit(size_t first, size_t end, int shift, Buckets& ends, bool threads)
{
    static_assert(std::tuple_size_v<Buckets> == radixBuckets);
    Buckets counts{};
    const auto countDigits = [&](size_t from, size_t to, Buckets& into) {
        for (size_t i = from; i < to; ++i) {
            ++into[digitOf(m_entries[i].key, shift)];
        }
    };
    if (threads) {
        const std::vector<size_t> bounds = equalBounds(end - first, threadPartsFor(end - first));
        std::vector<Buckets> parts(bounds.size() - 1, Buckets{});
        onThreadParts(bounds, [&](size_t from, size_t to) {
            countDigits(first + from, first + to, parts[partStartingAt(bounds, from)]);
        });
        for (const Buckets& part : parts) {
            for (size_t d = 0; d < radixBuckets; ++d) {
                counts[d] += part[d];
            }
        }
    } else {
        countDigits(first, end, counts);
    }
    if (counts[digitOf(m_entries[first].key, shift)] == end - first) {
        return false;
    }
    Buckets next;
    size_t at = first;
    for (size_t d = 0; d < radixBuckets; ++d) {
        next[d] = at;
        at += counts[d];
        ends[d] = at;
    }
    // Each entry taken from where it stands goes to the next free place of its digit, and the entry
    // found there goes on in its stead, until one belongs where the first was taken from.
    for (size_t d = 0; d < radixBuckets; ++d) {
        while (next[d] < ends[d]) {
            Entry moving = m_entries[next[d]];
            size_t digit = digitOf(moving.key, shift);
            while (digit != d) {
                std::swap(moving, m_entries[next[digit]++]);
                digit = digitOf(moving.key, shift);
            }
            m_entries[next[d]++] = moving;
        }
    }
    return true;
}

// Sorts each digit's entries within [first, end), which begins and ends where digits do.
void KeySorter::sortEachDigit(size_t first, size_t end, const Buckets& ends, int shift)
{
    size_t from = first;
    for (const size_t to : ends) {
        if (to <= from) {
            continue;
        }
        if (to > end || stopped()) {
            break;
        }
        if (to - from > 1) {
            sortByTwoChunks(from, to, shift);
        }
        from = to;
    }
}

// Orders entries [first, end) by key and next chunk, then by row: by the key's digits from the top,
// shift being the lowest bit of the digit to deal by, and by comparison once a stretch is small.
void KeySorter::sortByTwoChunks(size_t first, size_t end, int shift)
{
    const size_t count = end - first;
    if (count <= sortedByComparison || shift < 0) {
        Entry* const begin = m_entries + first;
        std::sort(begin, begin + count, ByTwoChunks{});
        return;
    }
    Buckets ends;
    const int lower = shift - static_cast<int>(radixDigitBits);
    if (dealByDigit(first, end, shift, ends, false)) {
        sortEachDigit(first, end, ends, lower);
    } else {
        sortByTwoChunks(first, end, lower);
    }
}

// Marks where the keys of entries [first, end) change and settles each stretch of equal keys.
void KeySorter::settleRuns(size_t first, size_t end, size_t chunk, const SortColumn& column, int direction,
                           std::uint8_t* runStarts)
{
    for (size_t k = first + 1; k < end; ++k) {
        runStarts[k] = sameChunks(m_entries[k], m_entries[k - 1]) ? 0 : 1;
    }
    size_t from = first;
    while (from < end) {
        size_t to = from + 1;
        while (to < end && sameChunks(m_entries[to], m_entries[from])) {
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
    Entry* const begin = m_entries + first;
    Entry* const stop = m_entries + end;
    bool ended = true;
    bool oneLength = true;
    const std::uint32_t length = m_entries[first].length;
    for (size_t k = first; k < end; ++k) {
        ended = ended && m_entries[k].length <= chunk * 8;
        oneLength = oneLength && m_entries[k].length == length;
    }
    if (ended && oneLength) {
        return; // the same bytes, all of them read
    }
    if (!ended && chunk < SortKey::chunkCount) {
        for (size_t k = first; k < end; ++k) {
            Entry& e = m_entries[k];
            e.key = e.third; // the only chunk past the two sorted on first
        }
        std::sort(begin, stop, [](const Entry& a, const Entry& b) {
            return a.key != b.key ? a.key < b.key : a.row < b.row;
        });
        settleRuns(first, end, chunk + 1, column, direction, runStarts);
        return;
    }
    // Most often the texts are alike unit for unit (an author's books): then they are equal, and stay in
    // row order, as the entries stand.
    const SortText text = column.text(m_entries[first].row);
    const bool alike =
        std::all_of(begin, stop, [&](const Entry& e) { return column.text(e.row).sameUnits(text); });
    if (alike) {
        return;
    }
    std::sort(begin, stop, [&](const Entry& a, const Entry& b) {
        const int c = compareFolded(column.text(a.row), column.text(b.row));
        return c != 0 ? before(c, direction) : a.row < b.row;
    });
    for (size_t k = first + 1; k < end; ++k) {
        runStarts[k] =
            compareFolded(column.text(m_entries[k - 1].row), column.text(m_entries[k].row)) != 0 ? 1 : 0;
    }
}
