#include "catalogue/SortKeys.h"

#include <QChar>
#include <algorithm>

namespace {
// The case fold of each UTF-16 unit outside the surrogates.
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

// Qt folds BMP code points to BMP ones and the others to others, leaving unpaired surrogates alone,
// so the folded text is read unit by unit as the text is, with no folded copy.
class FoldedUnits
{
public:
    explicit FoldedUnits(SortText text) : m_data(text.data), m_size(text.size), m_fold(foldTable()) {}

    char16_t at(qsizetype i) const
    {
        const char16_t c = m_data[i];
        return (c & 0xF800) != 0xD800 ? m_fold[c] : surrogateAt(i);
    }

private:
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
} // namespace

SortText sortText(QStringView text)
{
    return {text.utf16(), text.size()};
}

int compareFolded(SortText a, SortText b)
{
    if (a.sameAs(b)) {
        return 0; // the same text, as the read keys of the boxes are for every row
    }
    const FoldedUnits fa(a);
    const FoldedUnits fb(b);
    const qsizetype n = std::min(a.size, b.size);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = fa.at(i);
        const char16_t cb = fb.at(i);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return a.size == b.size ? 0 : (a.size < b.size ? -1 : 1);
}

namespace {
// Most texts begin with ASCII: their first 24 units are the key's bytes, folded by themselves.
bool asciiKey(SortText text, SortKey& key)
{
    constexpr qsizetype keyBytes = SortKey::chunkCount * 8;
    const qsizetype n = std::min(text.size, keyBytes);
    char16_t any = 0;
    for (qsizetype i = 0; i < n; ++i) {
        any |= text.data[i];
    }
    if (any >= 0x80) {
        return false;
    }
    unsigned char bytes[keyBytes] = {};
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.data[i];
        bytes[i] = static_cast<unsigned char>(static_cast<unsigned>(c - u'A') < 26u ? c + 32 : c);
    }
    for (std::uint32_t k = 0; k < SortKey::chunkCount; ++k) {
        std::uint64_t chunk = 0;
        for (std::uint32_t b = 0; b < 8; ++b) {
            chunk = (chunk << 8) | bytes[k * 8 + b];
        }
        key.chunks[k] = chunk;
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
    const FoldedUnits units(text);
    for (qsizetype i = 0; i < text.size && length <= keyBytes; ++i) {
        const char16_t raw = text.data[i];
        if (raw < 0x80) {
            // ASCII folds by itself: only A to Z change.
            bytes[length++] =
                static_cast<unsigned char>(static_cast<unsigned>(raw - u'A') < 26u ? raw + 32 : raw);
            continue;
        }
        const char16_t c = units.at(i);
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

SortColumn::SortColumn(const BookTable& rows, int column)
    : m_rows(&rows), m_column(column), m_keys(makeLargeArray<SortKey>(rows.size()))
{
}

SortText SortColumn::text(size_t row) const
{
    return sortText(m_rows->cell(row, m_column));
}

void SortColumn::read(size_t first, size_t end)
{
    // Rows that a sort has moved take their texts from all over their blocks; asking for them a few rows
    // ahead hides most of the wait.
    constexpr size_t ahead = 32;
    for (size_t i = first; i < std::min(end, first + ahead); ++i) {
        __builtin_prefetch(text(i).data);
    }
    for (size_t i = first; i < end; ++i) {
        if (i + ahead < end) {
            __builtin_prefetch(text(i + ahead).data);
        }
        m_keys[i] = sortKey(text(i));
    }
}
