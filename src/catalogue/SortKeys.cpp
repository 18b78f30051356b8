#include "catalogue/SortKeys.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {
// Accents: the general combining diacritical marks, which the letters of the Latin, Greek and Cyrillic
// alphabets take. The marks of other scripts (Indic vowel signs, kana voicing) make letters of their own
// and are kept.
bool isAccent(char16_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

bool isMark(char16_t c)
{
    const QChar::Category category = QChar::category(char32_t(c));
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Letters that are a base letter, or two, with a stroke or joined, and have no decomposition of their
// own: as folded (lower case), and what they sort as.
struct LetterFold
{
    char16_t letter;
    const char16_t* as;
};
constexpr LetterFold letterFolds[] = {
    {u'ß', u"ss"}, {u'æ', u"ae"}, {u'ø', u"o"},   {u'œ', u"oe"},  {u'þ', u"th"}, {u'ð', u"d"},  {u'đ', u"d"},
    {u'ł', u"l"},  {u'ħ', u"h"},  {u'ı', u"i"},   {u'ŧ', u"t"},   {u'ĳ', u"ij"}, {u'ŀ', u"l"},  {u'ǆ', u"dz"},
    {u'ǉ', u"lj"}, {u'ǌ', u"nj"}, {u'ǳ', u"dz"},  {u'ƀ', u"b"},   {u'ɨ', u"i"},  {u'ƶ', u"z"},  {u'ﬀ', u"ff"},
    {u'ﬁ', u"fi"}, {u'ﬂ', u"fl"}, {u'ﬃ', u"ffi"}, {u'ﬄ', u"ffl"}, {u'ﬅ', u"st"}, {u'ﬆ', u"st"},
};

// Each BMP unit's fold: the unit it sorts as, or, from 0xD800 on (where no letter folds to), the index of
// its expansion: none for an accent, two or three units for ß, æ, ﬃ. Surrogates are folded as pairs
// and never looked up here.
class FoldTable
{
public:
    static constexpr char16_t expanded = 0xD800;
    static constexpr size_t longest = 3;
    struct Expansion
    {
        std::uint8_t size = 0;
        char16_t units[longest] = {};
    };

    FoldTable() : m_units(0x10000)
    {
        m_expansions.emplace_back(); // the accents' empty one
        for (char32_t u = 0; u < 0x10000; ++u) {
            const auto c = static_cast<char16_t>(u);
            m_units[u] = (c & 0xF800) == 0xD800 ? c : foldOf(c);
        }
    }

    char16_t unit(char16_t c) const { return m_units[c]; }
    const Expansion& expansion(char16_t folded) const { return m_expansions[folded - expanded]; }

private:
    std::vector<char16_t> m_units;
    std::vector<Expansion> m_expansions;

    char16_t foldOf(char16_t c)
    {
        if (isAccent(c)) {
            return expanded;
        }
        if (QChar::decompositionTag(char32_t(c)) != QChar::Canonical) {
            return store(fold(c));
        }
        // A letter with accents is its base letter; a decomposition that holds other marks, or none, is
        // kept whole (Hangul syllables, letters with a nukta or voicing mark).
        const QString decomposed = QString(QChar(c)).normalized(QString::NormalizationForm_D);
        const auto* const begin = reinterpret_cast<const char16_t*>(decomposed.utf16());
        const auto* const end = begin + decomposed.size();
        const bool accented = std::any_of(begin, end, isAccent);
        const bool otherMarks = std::any_of(
            begin, end, [](char16_t d) { return (d & 0xF800) == 0xD800 || (isMark(d) && !isAccent(d)); });
        std::u16string units;
        if (accented && !otherMarks) {
            for (const char16_t* d = begin; d != end; ++d) {
                if (!isAccent(*d)) {
                    units += fold(*d);
                }
            }
        } else {
            units = fold(c);
        }
        return store(units);
    }

    // A letter case folded, and spelt out when it is made of others.
    static std::u16string fold(char16_t c)
    {
        const auto folded = static_cast<char16_t>(QChar::toCaseFolded(char32_t(c)));
        const auto* letter = std::find_if(std::begin(letterFolds), std::end(letterFolds),
                                          [&](const LetterFold& f) { return f.letter == folded; });
        return letter != std::end(letterFolds) ? std::u16string(letter->as) : std::u16string(1, folded);
    }

    // The table's entry for these folded units.
    char16_t store(const std::u16string& units)
    {
        if (units.size() == 1 && (units[0] & 0xF800) != 0xD800) {
            return units[0];
        }
        if (units.empty()) {
            return expanded;
        }
        if (units.size() > longest || m_expansions.size() >= 0x800) {
            return units[0]; // never for the letters of the table
        }
        Expansion e;
        e.size = static_cast<std::uint8_t>(units.size());
        std::copy(units.begin(), units.end(), e.units);
        m_expansions.push_back(e);
        return static_cast<char16_t>(expanded + m_expansions.size() - 1);
    }
};

const FoldTable& foldTable()
{
    static const FoldTable table;
    return table;
}

char16_t asciiFold(char16_t c)
{
    return static_cast<unsigned>(c - u'A') < 26u ? static_cast<char16_t>(c + 32) : c;
}

// The code point of well-formed UTF-8 that starts at p, before end, and the byte after it. A byte that
// starts no form (never in the table's texts) is U+FFFD on its own.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char c = *p;
    const auto continuation = [&](std::ptrdiff_t k) { return k < end - p && (p[k] & 0xC0) == 0x80; };
    if (c < 0x80) {
        ++p;
        return c;
    }
    if (c >= 0xC2 && c <= 0xDF && continuation(1)) {
        const char32_t u = (char32_t(c & 0x1F) << 6) | (p[1] & 0x3F);
        p += 2;
        return u;
    }
    if (c >= 0xE0 && c <= 0xEF && continuation(1) && continuation(2)) {
        const char32_t u = (char32_t(c & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        p += 3;
        return u;
    }
    if (c >= 0xF0 && c <= 0xF4 && continuation(1) && continuation(2) && continuation(3)) {
        const char32_t u = (char32_t(c & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                           (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        p += 4;
        return u;
    }
    ++p;
    return 0xFFFD;
}

// The folded text, unit by unit, read without a folded copy: each code point folds on its own, one above
// the basic plane case folded (Qt folds those to others above it) and given as its two surrogates.
class FoldedUnits
{
public:
    static constexpr int end = -1;

    FoldedUnits(SortText text, size_t from)
        : m_at(reinterpret_cast<const unsigned char*>(text.data) + from),
          m_end(reinterpret_cast<const unsigned char*>(text.data) + text.size), m_table(foldTable())
    {
    }

    // The next folded unit, or end.
    int next()
    {
        if (m_pending < m_pendingSize) {
            return m_buffer[m_pending++];
        }
        const FoldTable& table = m_table;
        while (m_at < m_end) {
            if (*m_at < 0x80) {
                return asciiFold(*m_at++);
            }
            const char32_t u = nextCodePoint(m_at, m_end);
            if (u >= 0x10000) {
                const char32_t folded = QChar::toCaseFolded(u);
                m_buffer[0] = QChar::lowSurrogate(folded);
                m_pending = 0;
                m_pendingSize = 1;
                return QChar::highSurrogate(folded);
            }
            const char16_t folded = table.unit(static_cast<char16_t>(u));
            if ((folded & 0xF800) != 0xD800) {
                return folded;
            }
            const FoldTable::Expansion& e = table.expansion(folded);
            if (e.size > 0) {
                std::copy(e.units + 1, e.units + e.size, m_buffer);
                m_pending = 0;
                m_pendingSize = e.size - 1;
                return e.units[0];
            }
        }
        return end;
    }

private:
    const unsigned char* m_at;
    const unsigned char* m_end;
    const FoldTable& m_table;
    char16_t m_buffer[FoldTable::longest] = {};
    int m_pending = 0;
    int m_pendingSize = 0;
};
} // namespace

SortText sortText(std::string_view text)
{
    return {text.data(), text.size()};
}

int compareFolded(SortText a, SortText b)
{
    if (a.sameAs(b)) {
        return 0; // the same text, as the read keys of the boxes are for every row
    }
    // ASCII folds by itself, one byte to one unit, up to the first byte that is not ASCII.
    const auto* const pa = reinterpret_cast<const unsigned char*>(a.data);
    const auto* const pb = reinterpret_cast<const unsigned char*>(b.data);
    const size_t n = std::min(a.size, b.size);
    size_t i = 0;
    for (; i < n && (pa[i] | pb[i]) < 0x80; ++i) {
        const char16_t ca = asciiFold(pa[i]);
        const char16_t cb = asciiFold(pb[i]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    FoldedUnits fa(a, i);
    FoldedUnits fb(b, i);
    for (;;) {
        const int ca = fa.next();
        const int cb = fb.next();
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        if (ca == FoldedUnits::end) {
            return 0;
        }
    }
}

namespace {
// Most texts begin with ASCII: their first 24 bytes are the key's, folded by themselves, eight at a time
// (a byte below 0x80 that is 'A' to 'Z' gains 0x20), without reading past the text's end.
bool asciiKey(SortText text, SortKey& key)
{
    constexpr size_t keyBytes = SortKey::chunkCount * 8;
    // One byte past the key's as well: an ASCII one there makes the folded text longer than the key,
    // where an accent alone would fold to nothing.
    if (text.size > keyBytes && static_cast<unsigned char>(text.data[keyBytes]) >= 0x80) {
        return false;
    }
    char shortText[keyBytes] = {};
    const char* bytes = text.data;
    if (text.size < keyBytes) {
        if (text.size > 0) {
            std::memcpy(shortText, text.data, text.size);
        }
        bytes = shortText;
    }
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    std::uint64_t chunks[SortKey::chunkCount];
    std::uint64_t any = 0;
    for (std::uint32_t k = 0; k < SortKey::chunkCount; ++k) {
        std::memcpy(&chunks[k], bytes + 8 * k, sizeof chunks[k]);
        any |= chunks[k];
    }
    if (any & highBits) {
        return false;
    }
    for (std::uint32_t k = 0; k < SortKey::chunkCount; ++k) {
        const std::uint64_t x = chunks[k];
        // Bytes below 0x80 carry into no neighbour: the high bit of x + (0x80 - 'A') is set from 'A' on,
        // that of x + (0x80 - 'Z' - 1) past 'Z'.
        const std::uint64_t upper = (x + 0x3F3F3F3F3F3F3F3FULL) & ~(x + 0x2525252525252525ULL) & highBits;
        key.chunks[k] = __builtin_bswap64(x | (upper >> 2));
    }
    key.length = text.size > keyBytes ? SortKey::longer : static_cast<std::uint32_t>(text.size);
    return true;
}
} // namespace

SortKey sortKey(SortText text)
{
    SortKey ascii;
    if (asciiKey(text, ascii)) {
        return ascii;
    }
    constexpr std::uint32_t keyBytes = SortKey::chunkCount * 8;
    // Room for the key's bytes and the last unit's, which may run past them.
    unsigned char bytes[keyBytes + 8] = {};
    std::uint32_t length = 0;
    // Each folded unit as one to three bytes, until the key's bytes are full.
    const auto put = [&](char16_t c) {
        if (length > keyBytes) {
            return;
        }
        if (c < 0x80) {
            bytes[length++] = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            bytes[length++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            bytes[length++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            bytes[length++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[length++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[length++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    };
    // The code points folded here as FoldedUnits folds them, without its bookkeeping: this is the sort's
    // busiest loop.
    const FoldTable& table = foldTable();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data);
    const auto* const end = p + text.size;
    while (p < end && length <= keyBytes) {
        if (*p < 0x80) {
            bytes[length++] = static_cast<unsigned char>(asciiFold(*p++));
            continue;
        }
        const char32_t u = nextCodePoint(p, end);
        if (u >= 0x10000) {
            const char32_t folded = QChar::toCaseFolded(u);
            put(QChar::highSurrogate(folded));
            put(QChar::lowSurrogate(folded));
            continue;
        }
        const char16_t folded = table.unit(static_cast<char16_t>(u));
        if ((folded & 0xF800) != 0xD800) {
            put(folded);
            continue;
        }
        const FoldTable::Expansion& e = table.expansion(folded);
        for (std::uint8_t k = 0; k < e.size; ++k) {
            put(e.units[k]);
        }
    }
    SortKey key{};
    for (std::uint32_t k = 0; k < SortKey::chunkCount; ++k) {
        for (std::uint32_t b = 0; b < 8; ++b) {
            key.chunks[k] = (key.chunks[k] << 8) | bytes[k * 8 + b];
        }
    }
    key.length = std::min(length, SortKey::longer);
    return key;
}

SortText SortColumn::text(size_t row) const
{
    return sortText(m_rows->cell(row, m_column));
}

void SortColumn::prefetch(size_t row) const
{
    // Both cache lines that a key's first 25 bytes may span: the texts lie apart, and all over their
    // blocks once a sort has moved the rows (a million titles read in row order: 25 ms on one thread,
    // against 56 ms asking for the first line alone and 86 ms asking for none).
    const SortText t = text(row);
    __builtin_prefetch(t.data);
    __builtin_prefetch(t.data + SortKey::chunkCount * 8);
}
