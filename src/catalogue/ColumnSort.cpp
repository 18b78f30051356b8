#include "catalogue/ColumnSort.h"

#include <algorithm>
#include <cstdint>

namespace {
const QString emptyText;

// Case folding of one UTF-16 unit outside the surrogates.
const char16_t* foldTable()
{
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        for (char32_t u = 0; u < 0x10000; ++u) {
            const bool surrogate = u >= 0xD800 && u <= 0xDFFF;
            t[u] = static_cast<char16_t>(surrogate ? u : QChar::toCaseFolded(u));
        }
        return t;
    }();
    return table.data();
}

// A cell's text as the sorts compare it: case-folded, ordered by UTF-16 code unit. Qt folds text one
// code point at a time, BMP code points to BMP ones and the others to others, leaving unpaired
// surrogates alone, so the folded text is read unit by unit as the text is, with no folded copy.
// The folded units' first 16 bytes in UTF-8 form, whose byte order is the units' order, are packed
// into two integers, which settle most comparisons without reading further into the text.
class FoldedText
{
public:
    explicit FoldedText(const QString& text)
        : m_data(reinterpret_cast<const char16_t*>(text.constData())), m_size(text.size()),
          m_fold(foldTable())
    {
        unsigned char bytes[16] = {};
        int length = 0;
        for (qsizetype i = 0; i < m_size && length < 16; ++i) {
            const char16_t c = at(i);
            if (c < 0x80) {
                bytes[length++] = static_cast<unsigned char>(c);
            } else if (c < 0x800) {
                bytes[length++] = static_cast<unsigned char>(0xC0 | (c >> 6));
                if (length < 16) {
                    bytes[length++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
                }
            } else {
                const unsigned char tail[3] = {static_cast<unsigned char>(0xE0 | (c >> 12)),
                                               static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)),
                                               static_cast<unsigned char>(0x80 | (c & 0x3F))};
                for (int k = 0; k < 3 && length < 16; ++k) {
                    bytes[length++] = tail[k];
                }
            }
        }
        for (int k = 0; k < 8; ++k) {
            m_high = (m_high << 8) | bytes[k];
            m_low = (m_low << 8) | bytes[k + 8];
        }
    }

    char16_t at(qsizetype i) const
    {
        const char16_t c = m_data[i];
        return (c & 0xF800) != 0xD800 ? m_fold[c] : surrogateAt(i);
    }

    // Negative, zero or positive as a is before, equal to or after b.
    friend int compare(const FoldedText& a, const FoldedText& b)
    {
        if (a.m_high != b.m_high) {
            return a.m_high < b.m_high ? -1 : 1;
        }
        if (a.m_low != b.m_low) {
            return a.m_low < b.m_low ? -1 : 1;
        }
        if (a.m_data == b.m_data && a.m_size == b.m_size) {
            return 0; // one shared text, as an author's name or a medium usually is
        }
        const qsizetype n = std::min(a.m_size, b.m_size);
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t ca = a.at(i);
            const char16_t cb = b.at(i);
            if (ca != cb) {
                return ca < cb ? -1 : 1;
            }
        }
        return a.m_size == b.m_size ? 0 : (a.m_size < b.m_size ? -1 : 1);
    }

private:
    std::uint64_t m_high = 0;
    std::uint64_t m_low = 0;
    const char16_t* m_data;
    qsizetype m_size;
    const char16_t* m_fold;

    char16_t surrogateAt(qsizetype i) const
    {
        const char16_t c = m_data[i];
        if (QChar::isHighSurrogate(c) && i + 1 < m_size && QChar::isLowSurrogate(m_data[i + 1])) {
            return QChar::highSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(c, m_data[i + 1])));
        }
        if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(m_data[i - 1])) {
            return QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(m_data[i - 1], c)));
        }
        return c;
    }
};

struct SortEntry
{
    FoldedText key;
    std::uint32_t index;
};

// The order that a stable sort on the texts gives: position i of the result holds item order[i].
// Equal texts keep their order in both directions, as a stable sort leaves them.
class SortOrder
{
public:
    template <typename Text>
    std::vector<std::uint32_t>& compute(size_t n, int direction, Text text)
    {
        if (n >= 64 && orderBySharedTexts(n, direction, text)) {
            return m_order;
        }
        m_entries.clear();
        m_entries.reserve(n);
        // The texts lie all over the heap; asking for them a few rows ahead hides most of the wait.
        constexpr size_t ahead = 8;
        for (size_t i = 0; i < std::min(n, ahead); ++i) {
            __builtin_prefetch(text(i).constData());
        }
        for (size_t i = 0; i < n; ++i) {
            if (i + ahead < n) {
                __builtin_prefetch(text(i + ahead).constData());
            }
            m_entries.push_back({FoldedText(text(i)), static_cast<std::uint32_t>(i)});
        }
        const auto less = [direction](const SortEntry& a, const SortEntry& b) {
            const int c = compare(a.key, b.key);
            if (c != 0) {
                return direction >= 0 ? c < 0 : c > 0;
            }
            return a.index < b.index;
        };
        std::sort(m_entries.begin(), m_entries.end(), less);
        m_order.resize(n);
        for (size_t i = 0; i < n; ++i) {
            m_order[i] = m_entries[i].index;
        }
        return m_order;
    }

private:
    // When the texts are a few shared strings (a medium, the read key), each distinct text is sorted
    // once and the rows are dealt out to their text's place in one pass, in row order, which keeps
    // equal texts in their order. False, with nothing done, when the texts are mostly distinct.
    template <typename Text>
    bool orderBySharedTexts(size_t n, int direction, Text& text)
    {
        m_slots.assign(1024, Slot{});
        m_distinct.clear();
        m_rowText.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const QString& t = text(i);
            size_t at = slotOf(t, m_slots.size());
            while (m_slots[at].text && !sameText(*m_slots[at].text, t)) {
                at = (at + 1) & (m_slots.size() - 1);
            }
            if (!m_slots[at].text) {
                if (m_distinct.size() * 8 > n || (i >= 4096 && m_distinct.size() * 2 > i)) {
                    return false;
                }
                m_slots[at] = Slot{&t, static_cast<std::uint32_t>(m_distinct.size())};
                m_distinct.push_back(Distinct{&t, 0, 0});
                if (m_distinct.size() * 2 > m_slots.size()) {
                    growSlots();
                    at = findSlot(t);
                }
            }
            const std::uint32_t id = m_slots[at].id;
            m_rowText[i] = id;
            ++m_distinct[id].count;
        }
        // The distinct texts in order; texts equal under the comparison share one place.
        m_ranked.resize(m_distinct.size());
        for (std::uint32_t id = 0; id < m_ranked.size(); ++id) {
            m_ranked[id] = id;
        }
        std::sort(m_ranked.begin(), m_ranked.end(), [&](std::uint32_t a, std::uint32_t b) {
            const int c = compare(FoldedText(*m_distinct[a].text), FoldedText(*m_distinct[b].text));
            return direction >= 0 ? c < 0 : c > 0;
        });
        size_t next = 0;
        for (size_t k = 0; k < m_ranked.size(); ++k) {
            Distinct& d = m_distinct[m_ranked[k]];
            const bool same =
                k > 0 && compare(FoldedText(*m_distinct[m_ranked[k - 1]].text), FoldedText(*d.text)) == 0;
            if (same) {
                d.start = m_distinct[m_ranked[k - 1]].start; // one place for equal texts
            } else {
                d.start = next;
            }
            next += d.count;
        }
        // Equal texts that are not one shared string must share their place in row order, so the
        // places are handed out from one counter per group of equal texts.
        m_cursor.resize(m_distinct.size());
        for (std::uint32_t id = 0; id < m_distinct.size(); ++id) {
            m_cursor[id] = id;
        }
        for (size_t k = 1; k < m_ranked.size(); ++k) {
            if (m_distinct[m_ranked[k]].start == m_distinct[m_ranked[k - 1]].start) {
                m_cursor[m_ranked[k]] = m_cursor[m_ranked[k - 1]];
            }
        }
        m_order.resize(n);
        for (size_t i = 0; i < n; ++i) {
            Distinct& group = m_distinct[m_cursor[m_rowText[i]]];
            m_order[group.start++] = static_cast<std::uint32_t>(i);
        }
        return true;
    }

    struct Slot
    {
        const QString* text = nullptr;
        std::uint32_t id = 0;
    };
    struct Distinct
    {
        const QString* text;
        size_t count;
        size_t start;
    };

    static bool sameText(const QString& a, const QString& b)
    {
        return a.constData() == b.constData() && a.size() == b.size();
    }
    static size_t slotOf(const QString& t, size_t tableSize)
    {
        const auto bits =
            reinterpret_cast<std::uintptr_t>(t.constData()) ^ static_cast<std::uintptr_t>(t.size());
        return static_cast<size_t>((bits >> 3) * 0x9E3779B97F4A7C15ULL >> 20) & (tableSize - 1);
    }
    size_t findSlot(const QString& t) const
    {
        size_t at = slotOf(t, m_slots.size());
        while (!sameText(*m_slots[at].text, t)) {
            at = (at + 1) & (m_slots.size() - 1);
        }
        return at;
    }
    void growSlots()
    {
        std::vector<Slot> wider(m_slots.size() * 2);
        for (const Slot& slot : m_slots) {
            if (slot.text) {
                size_t at = slotOf(*slot.text, wider.size());
                while (wider[at].text) {
                    at = (at + 1) & (wider.size() - 1);
                }
                wider[at] = slot;
            }
        }
        m_slots.swap(wider);
    }

    std::vector<SortEntry> m_entries;
    std::vector<std::uint32_t> m_order;
    std::vector<Slot> m_slots;
    std::vector<Distinct> m_distinct;
    std::vector<std::uint32_t> m_rowText;
    std::vector<std::uint32_t> m_ranked;
    std::vector<std::uint32_t> m_cursor;
};

template <typename T>
void prefetchItem(const T* item)
{
    const char* p = reinterpret_cast<const char*>(item);
    for (size_t at = 0; at < sizeof(T); at += 64) {
        __builtin_prefetch(p + at);
    }
}

// Puts items[begin + order[i]] at items[begin + i], by moving items along the cycles of the order.
template <typename T>
void applyOrder(std::vector<T>& items, size_t begin, std::vector<std::uint32_t>& order)
{
    constexpr std::uint32_t done = UINT32_MAX;
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == done || order[start] == start) {
            order[start] = done;
            continue;
        }
        T held = std::move(items[begin + start]);
        size_t hole = start;
        // A probe runs a few steps ahead along the cycle and asks for the items that will be moved.
        size_t probe = start;
        for (int k = 0; k < 4; ++k) {
            probe = order[probe];
            prefetchItem(&items[begin + probe]);
        }
        for (;;) {
            const size_t from = order[hole];
            order[hole] = done;
            if (probe != start && order[probe] != done) {
                probe = order[probe];
                prefetchItem(&items[begin + probe]);
            }
            if (from == start) {
                items[begin + hole] = std::move(held);
                break;
            }
            items[begin + hole] = std::move(items[begin + from]);
            hole = from;
        }
    }
}

// The key columns of one row, for finding where a run ends.
class RunKeys
{
public:
    void set(const Book& book, const std::vector<int>& columns)
    {
        m_texts.clear();
        m_keys.clear();
        for (const int column : columns) {
            m_texts.push_back(&bookCell(book, column));
            m_keys.emplace_back(*m_texts.back());
        }
    }
    bool sameAs(const Book& book, const std::vector<int>& columns)
    {
        for (size_t i = 0; i < columns.size(); ++i) {
            const QString& text = bookCell(book, columns[i]);
            if (text.constData() == m_texts[i]->constData() && text.size() == m_texts[i]->size()) {
                continue; // the same shared text
            }
            if (compare(m_keys[i], FoldedText(text)) != 0) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<const QString*> m_texts;
    std::vector<FoldedText> m_keys;
};
int bookColumnOfScratch(int scratchColumn)
{
    switch (scratchColumn) {
    case ScratchTitle:
        return TitleColumn;
    case ScratchAuthors:
        return AuthorsColumn;
    case ScratchMedium:
        return MediumColumn;
    case ScratchReadKey:
        return ReadKeyColumn;
    case ScratchGist:
        return GistColumn;
    default:
        return -1;
    }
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
    SortOrder sorter;
    std::vector<std::uint32_t>& order = sorter.compute(
        rows.size(), direction, [&](size_t i) -> const QString& { return bookCell(rows[i], column); });
    applyOrder(rows, 0, order);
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
    const int tie = bookColumnOfScratch(tieColumn);
    SortOrder sorter;
    RunKeys runKeys;
    size_t f = 0;
    while (f < n) {
        runKeys.set(rows[f], keyColumns);
        size_t last = f;
        while (last + 1 < n && runKeys.sameAs(rows[last + 1], keyColumns)) {
            ++last;
        }
        if (last > f) {
            // The run is reordered where it stands, in the order that copying it to the scratch
            // table, sorting that and copying it back gives, without moving every cell twice.
            std::vector<std::uint32_t>& order =
                sorter.compute(last - f + 1, direction,
                               [&](size_t i) -> const QString& { return bookCell(rows[f + i], tie); });
            applyOrder(rows, f, order);
            // As on the way back from the scratch table, each box is set from its row's read key.
            for (size_t p = f; p <= last; ++p) {
                rows[p].setRead(rows[p].readKey == u"1");
            }
        }
        f = last + 1;
    }
    state.LB2.clear();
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
