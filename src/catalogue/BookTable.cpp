#include "catalogue/BookTable.h"

#include "catalogue/BulkWork.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {
// A block that rows are appended to one at a time holds this many units at least: small tables are one
// block, and a large one appended row by row is a block per few hundred rows.
constexpr size_t minimumBlockUnits = size_t(1) << 15;
constexpr size_t maximumBlockUnits = std::numeric_limits<std::uint32_t>::max();

const char16_t keyZero[] = u"0";
const char16_t keyOne[] = u"1";

std::uint32_t unitCount(QStringView text)
{
    if (static_cast<size_t>(text.size()) > maximumBlockUnits) {
        throw std::length_error("a cell too long for the catalogue");
    }
    return static_cast<std::uint32_t>(text.size());
}

char16_t* put(char16_t* at, QStringView text)
{
    if (!text.isEmpty()) {
        std::memcpy(at, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
    }
    return at + text.size();
}
} // namespace

BookTable::BookTable() = default;

BookTable::BookTable(const std::vector<Book>& books)
{
    size_t units = 0;
    for (const Book& b : books) {
        units += static_cast<size_t>(b.title.size() + b.authors.size() + b.medium.size() + b.gist.size() +
                                     b.readKey.size());
    }
    m_rows.reserve(books.size());
    if (units <= maximumBlockUnits) {
        reserveText(units);
    }
    for (const Book& b : books) {
        append(b);
    }
}

BookTable::BookTable(const BookTable& other) : BookTable()
{
    *this = other;
}

BookTable& BookTable::operator=(const BookTable& other)
{
    if (this == &other) {
        return *this;
    }
    std::vector<Block> blocks(other.m_blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& from = other.m_blocks[i];
        Block& to = blocks[i];
        const size_t units = std::max<size_t>(from.size, 1);
        to.units = makeLargeArray<char16_t>(units);
        if (from.size > 0) {
            std::memcpy(to.units.get(), from.units.get(), from.size * sizeof(char16_t));
        }
        to.size = from.size;
        to.capacity = static_cast<std::uint32_t>(units);
    }
    m_rows = other.m_rows;
    m_blocks = std::move(blocks);
    m_unusedUnits = other.m_unusedUnits;
    return *this;
}

BookTable::BookTable(BookTable&&) noexcept = default;
BookTable& BookTable::operator=(BookTable&&) noexcept = default;
BookTable::~BookTable() = default;

QStringView BookTable::cell(size_t row, int column) const
{
    const Row& r = m_rows[row];
    const char16_t* at = m_blocks[r.block].units.get() + r.start;
    switch (column) {
    case TitleColumn:
        return {at, r.title};
    case AuthorsColumn:
        return {at + r.title, r.authors};
    case MediumColumn:
        return {at + r.title + r.authors, r.medium};
    case ReadKeyColumn:
        if (r.keyIsText) {
            return {at + r.title + r.authors + r.medium, r.keyUnits};
        }
        return {r.keyIsOne ? keyOne : keyZero, 1};
    case GistColumn:
        return {at + r.title + r.authors + r.medium + r.keyUnits, r.gist};
    default:
        return {};
    }
}

BookView BookTable::view(size_t row) const
{
    BookView v;
    v.title = cell(row, TitleColumn);
    v.authors = cell(row, AuthorsColumn);
    v.medium = cell(row, MediumColumn);
    v.read = m_rows[row].read;
    v.readKey = cell(row, ReadKeyColumn);
    v.gist = cell(row, GistColumn);
    return v;
}

std::vector<Book> BookTable::toBooks() const
{
    std::vector<Book> books;
    books.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        books.push_back(book(i));
    }
    return books;
}

char16_t* BookTable::reserveText(size_t units)
{
    if (units > maximumBlockUnits) {
        throw std::length_error("a row too long for the catalogue");
    }
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().size < units) {
        const size_t capacity = std::max(units, minimumBlockUnits);
        Block block;
        block.units = makeLargeArray<char16_t>(capacity);
        block.capacity = static_cast<std::uint32_t>(capacity);
        m_blocks.push_back(std::move(block));
    }
    Block& last = m_blocks.back();
    return last.units.get() + last.size;
}

void BookTable::appendWrittenRow(const WrittenLengths& lengths, bool read)
{
    Block& last = m_blocks.back();
    Row r{};
    r.block = static_cast<std::uint32_t>(m_blocks.size() - 1);
    r.start = last.size;
    r.title = lengths.title;
    r.authors = lengths.authors;
    r.medium = lengths.medium;
    r.gist = lengths.gist;
    r.keyIsOne = read;
    r.read = read;
    last.size += lengths.title + lengths.authors + lengths.medium + lengths.gist;
    m_rows.push_back(r);
}

void BookTable::trimText()
{
    if (m_blocks.empty()) {
        return;
    }
    // Only room worth giving back is given back: a copy costs more than a little slack.
    Block& last = m_blocks.back();
    if (last.capacity - last.size <= last.capacity / 8) {
        return;
    }
    const size_t units = std::max<size_t>(last.size, 1);
    LargeArray<char16_t> smaller = makeLargeArray<char16_t>(units);
    std::memcpy(smaller.get(), last.units.get(), last.size * sizeof(char16_t));
    last.units = std::move(smaller);
    last.capacity = static_cast<std::uint32_t>(units);
}

void BookTable::placeRow(Row& r, BookView book)
{
    const bool keyIsText = book.readKey != QStringView(keyZero, 1) && book.readKey != QStringView(keyOne, 1);
    r.title = unitCount(book.title);
    r.authors = unitCount(book.authors);
    r.medium = unitCount(book.medium);
    r.gist = unitCount(book.gist);
    r.keyIsText = keyIsText;
    r.keyIsOne = !keyIsText && book.readKey == QStringView(keyOne, 1);
    r.keyUnits = keyIsText ? unitCount(book.readKey) : 0;
    r.read = book.read;
    const size_t units = size_t(r.title) + r.authors + r.medium + r.gist + r.keyUnits;
    char16_t* at = reserveText(units);
    at = put(at, book.title);
    at = put(at, book.authors);
    at = put(at, book.medium);
    if (keyIsText) {
        at = put(at, book.readKey);
    }
    put(at, book.gist);
    Block& last = m_blocks.back();
    r.block = static_cast<std::uint32_t>(m_blocks.size() - 1);
    r.start = last.size;
    last.size += static_cast<std::uint32_t>(units);
}

void BookTable::append(BookView book)
{
    Row r{};
    placeRow(r, book);
    m_rows.push_back(r);
}

void BookTable::append(BookTable&& other)
{
    if (other.m_rows.empty()) {
        return;
    }
    const auto offset = static_cast<std::uint32_t>(m_blocks.size());
    m_blocks.insert(m_blocks.end(), std::make_move_iterator(other.m_blocks.begin()),
                    std::make_move_iterator(other.m_blocks.end()));
    const size_t first = m_rows.size();
    m_rows.insert(m_rows.end(), other.m_rows.begin(), other.m_rows.end());
    for (size_t i = first; i < m_rows.size(); ++i) {
        m_rows[i].block += offset;
    }
    m_unusedUnits += other.m_unusedUnits;
    other.clear();
}

void BookTable::remove(size_t row)
{
    const size_t units = unitsOf(m_rows[row]);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(row));
    leaveBehind(units);
}

size_t BookTable::unitsOf(const Row& r)
{
    return size_t(r.title) + r.authors + r.medium + r.gist + r.keyUnits;
}

// Counts texts that no row holds any more, and writes the blocks anew when those are most of them: edits
// and removals then never hold more than about twice the catalogue's texts.
void BookTable::leaveBehind(size_t units)
{
    m_unusedUnits += units;
    size_t held = 0;
    for (const Block& b : m_blocks) {
        held += b.size;
    }
    if (m_unusedUnits < minimumBlockUnits * 32 || m_unusedUnits * 2 < held) {
        return;
    }
    BookTable compact;
    compact.m_rows.reserve(m_rows.size());
    if (held - m_unusedUnits <= maximumBlockUnits) {
        compact.reserveText(held - m_unusedUnits);
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        compact.append(view(i));
    }
    *this = std::move(compact);
}

void BookTable::clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_unusedUnits = 0;
}

void BookTable::setCell(size_t row, int column, QStringView text)
{
    Row& r = m_rows[row];
    const bool plainKey = text == QStringView(keyZero, 1) || text == QStringView(keyOne, 1);
    if (column == ReadKeyColumn && plainKey && !r.keyIsText) {
        r.keyIsOne = text == QStringView(keyOne, 1); // the box's own keys are no text to rewrite
        return;
    }
    BookView changed = view(row);
    switch (column) {
    case TitleColumn:
        changed.title = text;
        break;
    case AuthorsColumn:
        changed.authors = text;
        break;
    case MediumColumn:
        changed.medium = text;
        break;
    case ReadKeyColumn:
        changed.readKey = text;
        break;
    case GistColumn:
        changed.gist = text;
        break;
    default:
        return;
    }
    // The old texts stay where they are while the new ones are written after them: a new block leaves
    // the old ones in place.
    const size_t before = unitsOf(r);
    placeRow(r, changed);
    leaveBehind(before);
}

const size_t BookTable::rowBytes = sizeof(BookTable::Row);

void BookTable::reorder(const std::vector<std::uint32_t>& order, const std::uint8_t* boxFromKey,
                        void* scratch)
{
    std::vector<Row> own;
    if (!scratch) {
        own.resize(order.size());
    }
    Row* const placed = scratch ? static_cast<Row*>(scratch) : own.data();
    // The reads are independent of each other: many are under way at once, on several threads.
    onEqualParts(order.size(), [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
            Row r = m_rows[order[i]];
            if (boxFromKey && boxFromKey[i]) {
                r.read = !r.keyIsText && r.keyIsOne; // a key held as text is never "1"
            }
            std::memcpy(static_cast<void*>(placed + i), &r, sizeof r);
        }
    });
    if (!scratch) {
        m_rows.swap(own);
        return;
    }
    onEqualParts(order.size(), [&](size_t first, size_t end) {
        std::memcpy(static_cast<void*>(m_rows.data() + first), placed + first, (end - first) * sizeof(Row));
    });
}

bool BookTable::operator==(const BookTable& other) const
{
    if (size() != other.size()) {
        return false;
    }
    for (size_t i = 0; i < size(); ++i) {
        const BookView a = view(i);
        const BookView b = other.view(i);
        if (a.title != b.title || a.authors != b.authors || a.medium != b.medium || a.read != b.read ||
            a.readKey != b.readKey || a.gist != b.gist) {
            return false;
        }
    }
    return true;
}
