#pragma once

#include "catalogue/Book.h"
#include "catalogue/LargeArray.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The catalogue's rows. Each row is a small record; the texts of many rows lie one after another, in UTF-8
// as the list file holds them, in large blocks, so that a million rows are a few hundred allocations: they
// load, move and free in bulk, and a pass over the rows in order reads memory in order. A changed cell writes
// its row's texts anew at the end of the last block; once the texts that no row holds any more outweigh those
// that rows hold, the blocks are written anew with only the latter.
class BookTable
{
public:
    BookTable();
    explicit BookTable(const std::vector<Book>& books);
    BookTable(const BookTable& other);
    BookTable& operator=(const BookTable& other);
    BookTable(BookTable&&) noexcept;
    BookTable& operator=(BookTable&&) noexcept;
    ~BookTable();

    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }

    // The text of a text column (Title, Author(s), Medium, read key, Gist) in well-formed UTF-8; empty for
    // the others. Valid until the table changes.
    std::string_view cell(size_t row, int column) const;
    QString text(size_t row, int column) const;
    // Asks for the memory of the row's record, which tells where its texts lie, ahead of cell().
    void prefetchRecord(size_t row) const { __builtin_prefetch(m_rows.data() + row); }
    bool read(size_t row) const { return m_rows[row].read; }
    BookBytes view(size_t row) const;
    Book book(size_t row) const { return view(row).toBook(); }
    std::vector<Book> toBooks() const;

    void reserve(size_t rows) { m_rows.reserve(rows); }
    void append(BookView book);
    // A row of well-formed UTF-8 texts, as they are.
    void append(BookBytes book);
    // Takes over the other table's rows after the last row, and its blocks with them.
    void append(BookTable&& other);
    void remove(size_t row);
    void clear();
    // Sets a text column's cell as it is given.
    void setCell(size_t row, int column, QStringView text);
    void setRead(size_t row, bool read) { m_rows[row].read = read; }
    // Row i becomes the row that stood at order[i]; order holds every row once. Where boxFromKey[i] is
    // set, the row's read box is then set from its read key. The rows are gathered in scratch, room for
    // size() rows of rowBytes each, when it is given, else in memory of their own.
    void reorder(const std::vector<std::uint32_t>& order, const std::uint8_t* boxFromKey = nullptr,
                 void* scratch = nullptr);
    static const size_t rowBytes;

    // For a reader that writes texts in place: room for `bytes` more bytes of UTF-8 after the last row's
    // texts, and where they go. A row is then made of the bytes written there with appendWrittenRow.
    char* reserveText(size_t bytes);
    struct WrittenLengths
    {
        std::uint32_t title;
        std::uint32_t authors;
        std::uint32_t medium;
        std::uint32_t gist;
    };
    // The next row: its title, author(s), medium and gist are the bytes written at the end of the last
    // block, in that order, well-formed UTF-8; its read key is that of its box.
    void appendWrittenRow(const WrittenLengths& lengths, bool read);
    // Gives back the room reserved and not written.
    void trimText();

    bool operator==(const BookTable& other) const;

private:
    struct Block
    {
        LargeArray<char> bytes;
        std::uint32_t size = 0;
        std::uint32_t capacity = 0;
    };
    struct Row
    {
        std::uint32_t block;
        std::uint32_t start; // the row's first byte in its block
        std::uint32_t title;
        std::uint32_t authors;
        std::uint32_t medium;
        std::uint32_t gist;
        std::uint32_t keyBytes; // a read key other than "0" and "1" is text, between medium and gist
        bool keyIsText;
        bool keyIsOne; // the read key when it is not text
        bool read;
    };
    void placeRow(Row& row, BookBytes book);
    static size_t bytesOf(const Row& row);
    void leaveBehind(size_t bytes);

    std::vector<Row> m_rows;
    std::vector<Block> m_blocks;
    size_t m_unusedBytes = 0; // of texts in the blocks that no row holds any more
};
