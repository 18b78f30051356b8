#include "catalogue/SortKeys.h"

#include "catalogue/BookCell.h"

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

SortText sortText(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.constData()), text.size()};
}

int compareFolded(SortText a, SortText b)
{
    if (a.sameAs(b)) {
        return 0; // one shared text, as an author's name or a medium usually is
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

SortKey sortKey(SortText text)
{
    const FoldedUnits units(text);
    SortKey key;
    std::uint32_t length = 0;
    const auto put = [&](unsigned byte) {
        if (length < SortKey::chunkCount * 8) {
            key.chunks[length / 8] |= static_cast<std::uint64_t>(byte & 0xFF) << (56 - 8 * (length % 8));
        }
        ++length;
    };
    for (qsizetype i = 0; i < text.size && length <= SortKey::chunkCount * 8; ++i) {
        const char16_t c = units.at(i);
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xE0u | (c >> 12));
            put(0x80u | ((c >> 6) & 0x3F));
            put(0x80u | (c & 0x3F));
        }
    }
    key.length = std::min<std::uint32_t>(length, SortKey::longer);
    return key;
}

SortColumn readSortColumn(const std::vector<Book>& rows, int column)
{
    const size_t n = rows.size();
    SortColumn keys;
    keys.texts.resize(n);
    keys.keys.resize(n);
    // The texts lie all over the heap; asking for them a few rows ahead hides most of the wait.
    constexpr size_t ahead = 8;
    for (size_t i = 0; i < std::min(n, ahead); ++i) {
        __builtin_prefetch(bookCell(rows[i], column).constData());
    }
    for (size_t i = 0; i < n; ++i) {
        if (i + ahead < n) {
            __builtin_prefetch(bookCell(rows[i + ahead], column).constData());
        }
        const SortText text = sortText(bookCell(rows[i], column));
        keys.texts[i] = text;
        keys.keys[i] = sortKey(text);
    }
    return keys;
}
