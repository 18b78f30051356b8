#pragma once

#include "catalogue/BookTable.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// A cell's text as the sorts read it. Sort keys compare letters by their base letter, without regard to
// case or accents: each code point is folded on its own, a letter with accents to its letter (canonical
// decomposition, the accents dropped), then case folded, and a few letters to the letters they are made
// of (ß as ss, æ as ae, ø as o, œ as oe, þ as th, ð and đ as d, ł as l, ...). Digits, punctuation and
// the letters of other scripts stay as they are. The folded texts are ordered by UTF-16 code unit, a
// shorter text before a longer one that begins with it; texts that fold alike are equal. The texts are
// the table's: well-formed UTF-8.
struct SortText
{
    const char* data;
    size_t size;

    bool sameAs(SortText other) const { return data == other.data && size == other.size; }
    // The same bytes, wherever they lie.
    bool sameUnits(SortText other) const
    {
        return size == other.size && (data == other.data || std::memcmp(data, other.data, size) == 0);
    }
};

SortText sortText(std::string_view text);

// Negative, zero or positive as a is before, equal to or after b.
int compareFolded(SortText a, SortText b);

// The folded text's first 24 bytes in UTF-8 form (a unit below 0x80 one byte, below 0x800 two,
// others three, so that the bytes' order is the units' order) as three integers, padded with zero
// bytes past the end, and how many bytes the whole text has, up to `longer` for more than 24. Of two
// texts, the first chunk that differs orders them; texts alike in all three and of one length of at
// most 24 bytes are equal; otherwise only the whole texts tell.
struct SortKey
{
    static constexpr std::uint32_t chunkCount = 3;
    static constexpr std::uint32_t longer = chunkCount * 8 + 1;
    std::uint64_t chunks[chunkCount];
    std::uint32_t length;
};
SortKey sortKey(SortText text);

// One column's texts as the sorts read them, and their keys, made as they are asked for: a sort's entries
// hold the keys it sorts on, and no array of keys is kept beside them.
class SortColumn
{
public:
    SortColumn(const BookTable& rows, int column) : m_rows(&rows), m_column(column) {}

    SortKey key(size_t row) const { return sortKey(text(row)); }
    SortText text(size_t row) const;
    // Asks for the memory of the row's text that its key is made from, ahead of key(row). Finding the
    // text reads the row's record, which prefetchRecord asks for further ahead still.
    void prefetch(size_t row) const;
    void prefetchRecord(size_t row) const { m_rows->prefetchRecord(row); }

private:
    const BookTable* m_rows;
    int m_column;
};
