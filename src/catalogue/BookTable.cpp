#include "catalogue/BookTable.h"

#include "catalogue/BulkWork.h"
#include "catalogue/TextDecoding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {
// A block that rows are appended to one at a time holds this many bytes at least: small tables are one
// block, and a large one appended row by row is a block per few hundred rows.
constexpr size_t minimumBlockBytes = size_t(1) << 16;
constexpr size_t maximumBlockBytes = std::numeric_limits<std::uint32_t>::max();

std::uint32_t byteCount(std::string_view text)
{
    if (text.size() > maximumBlockBytes) {
        throw std::length_error("a cell too long for the catalogue");
    }
    return static_cast<std::uint32_t>(text.size());
}

char* put(char* at, std::string_view text)
{
    if (!text.empty()) {
        std::memcpy(at, text.data(), text.size());
    }
    return at + text.size();
}

bool isPlainKey(QStringView key)
{
    return key == u"0" || key == u"1";
}
} // namespace

BookTable::BookTable() = default;

BookTable::BookTable(const std::vector<Book>& books)
{
    size_t bytes = 0;
    for (const Book& b : books) {
        bytes += static_cast<size_t>(b.title.size() + b.authors.size() + b.medium.size() + b.gist.size() +
                                     b.readKey.size());
    }
    m_rows.reserve(books.size());
    // Most catalogues are mostly ASCII: room for a byte a unit and a little more, the rest in new blocks.
    bytes += bytes / 8;
    if (bytes <= maximumBlockBytes) {
        reserveText(bytes);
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
        const size_t bytes = std::max<size_t>(from.size, 1);
        to.bytes = makeLargeArray<char>(bytes);
        if (from.size > 0) {
            std::memcpy(to.bytes.get(), from.bytes.get(), from.size);
        }
        to.size = from.size;
        to.capacity = static_cast<std::uint32_t>(bytes);
    }
    m_rows = other.m_rows;
    m_blocks = std::move(blocks);
    m_unusedBytes = other.m_unusedBytes;
    return *this;
}

BookTable::BookTable(BookTable&&) noexcept = default;
BookTable& BookTable::operator=(BookTable&&) noexcept = default;
BookTable::~BookTable() = default;

std::string_view BookTable::cell(size_t row, int column) const
{
    const Row& r = m_rows[row];
    const char* at = m_blocks[r.block].bytes.get() + r.start;
    switch (column) {
    case TitleColumn:
        return {at, r.title};
    case AuthorsColumn:
        return {at + r.title, r.authors};
    case MediumColumn:
        return {at + r.title + r.authors, r.medium};
    case ReadKeyColumn:
        if (r.keyIsText) {
            return {at + r.title + r.authors + r.medium, r.keyBytes};
        }
        return readKeyBytesFor(r.keyIsOne);
    case GistColumn:
        return {at + r.title + r.authors + r.medium + r.keyBytes, r.gist};
    default:
        return {};
    }
}

QString BookTable::text(size_t row, int column) const
{
    return fromUtf8Text(cell(row, column));
}

BookBytes BookTable::view(size_t row) const
{
    BookBytes v;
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

char* BookTable::reserveText(size_t bytes)
{
    if (bytes > maximumBlockBytes) {
        throw std::length_error("a row too long for the catalogue");
    }
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().size < bytes) {
        const size_t capacity = std::max(bytes, minimumBlockBytes);
        Block block;
        block.bytes = makeLargeArray<char>(capacity);
        block.capacity = static_cast<std::uint32_t>(capacity);
        m_blocks.push_back(std::move(block));
    }
    Block& last = m_blocks.back();
    return last.bytes.get() + last.size;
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
    const size_t bytes = std::max<size_t>(last.size, 1);
    LargeArray<char> smaller = makeLargeArray<char>(bytes);
    std::memcpy(smaller.get(), last.bytes.get(), last.size);
    last.bytes = std::move(smaller);
    last.capacity = static_cast<std::uint32_t>(bytes);
}

void BookTable::placeRow(Row& r, BookBytes book)
{
    const bool keyIsText = book.readKey != readKeyBytesFor(false) && book.readKey != readKeyBytesFor(true);
    r.title = byteCount(book.title);
    r.authors = byteCount(book.authors);
    r.medium = byteCount(book.medium);
    r.gist = byteCount(book.gist);
    r.keyIsText = keyIsText;
    r.keyIsOne = !keyIsText && book.readKey == readKeyBytesFor(true);
    r.keyBytes = keyIsText ? byteCount(book.readKey) : 0;
    r.read = book.read;
    const size_t bytes = size_t(r.title) + r.authors + r.medium + r.gist + r.keyBytes;
    char* at = reserveText(bytes);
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
    last.size += static_cast<std::uint32_t>(bytes);
}

void BookTable::append(BookBytes book)
{
    Row r{};
    placeRow(r, book);
    m_rows.push_back(r);
}

void BookTable::append(BookView book)
{
    append(Utf8Book(book).bytes());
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
    m_unusedBytes += other.m_unusedBytes;
    other.clear();
}

void BookTable::remove(size_t row)
{
    const size_t bytes = bytesOf(m_rows[row]);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(row));
    leaveBehind(bytes);
}

size_t BookTable::bytesOf(const Row& r)
{
    return size_t(r.title) + r.authors + r.medium + r.gist + r.keyBytes;
}

// Counts texts that no row holds any more, and writes the blocks anew when those are most of them: edits
// and removals then never hold more than about twice the catalogue's texts.
void BookTable::leaveBehind(size_t bytes)
{
    m_unusedBytes += bytes;
    size_t held = 0;
    for (const Block& b : m_blocks) {
        held += b.size;
    }
    if (m_unusedBytes < minimumBlockBytes * 32 || m_unusedBytes * 2 < held) {
        return;
    }
    BookTable compact;
    compact.m_rows.reserve(m_rows.size());
    if (held - m_unusedBytes <= maximumBlockBytes) {
        compact.reserveText(held - m_unusedBytes);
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
    m_unusedBytes = 0;
}

void BookTable::setCell(size_t row, int column, QStringView text)
{
    Row& r = m_rows[row];
    if (column == ReadKeyColumn && isPlainKey(text) && !r.keyIsText) {
        r.keyIsOne = text == u"1"; // the box's own keys are no text to rewrite
        return;
    }
    const std::string bytes = toUtf8(text);
    BookBytes changed = view(row);
    switch (column) {
    case TitleColumn:
        changed.title = bytes;
        break;
    case AuthorsColumn:
        changed.authors = bytes;
        break;
    case MediumColumn:
        changed.medium = bytes;
        break;
    case ReadKeyColumn:
        changed.readKey = bytes;
        break;
    case GistColumn:
        changed.gist = bytes;
        break;
    default:
        return;
    }
    // The old texts stay where they are while the new ones are written after them: a new block leaves
    // the old ones in place.
    const size_t before = bytesOf(r);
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
        const BookBytes a = view(i);
        const BookBytes b = other.view(i);
        if (a.title != b.title || a.authors != b.authors || a.medium != b.medium || a.read != b.read ||
            a.readKey != b.readKey || a.gist != b.gist) {
            return false;
        }
    }
    return true;
}
