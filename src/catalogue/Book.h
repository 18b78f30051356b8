#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

// The read key of a row: "1" when its read box is set, "0" when it is clear. The list file's read field
// holds the same key.
inline QString readKeyFor(bool read)
{
    return read ? QStringLiteral("1") : QStringLiteral("0");
}
// The same key as the table and the file hold it.
inline std::string_view readKeyBytesFor(bool read)
{
    return read ? "1" : "0";
}
// Whether a read key, or the file's read field as text or as UTF-8 bytes, stands for a set box.
inline bool readFlagFor(QStringView key)
{
    return key == u"1";
}
inline bool readFlagFor(std::string_view field)
{
    return field == "1";
}

// One row of the catalogue table.
struct Book
{
    QString title;
    QString authors;
    QString medium;
    bool read = false;
    QString readKey = readKeyFor(false);
    QString gist;

    void setRead(bool value)
    {
        read = value;
        readKey = readKeyFor(value);
    }
    bool operator==(const Book&) const = default;
};

// A row's texts as views, wherever they are kept: a Book, or a row of the catalogue's table.
struct BookView
{
    QStringView title;
    QStringView authors;
    QStringView medium;
    bool read = false;
    QStringView readKey;
    QStringView gist;

    BookView() = default;
    // A view of a book that outlives it.
    BookView(const Book& book) // NOLINT(google-explicit-constructor): a book is read as its view
        : title(book.title), authors(book.authors), medium(book.medium), read(book.read),
          readKey(book.readKey), gist(book.gist)
    {
    }
    Book toBook() const;
};

// A row's texts as the catalogue's table keeps them: well-formed UTF-8.
struct BookBytes
{
    std::string_view title;
    std::string_view authors;
    std::string_view medium;
    bool read = false;
    std::string_view readKey;
    std::string_view gist;

    Book toBook() const;
};

// A book's texts written as UTF-8 (a lone half of a surrogate pair as U+FFFD), held for as long as its
// bytes are read.
struct Utf8Book
{
    explicit Utf8Book(BookView book);
    BookBytes bytes() const { return {title, authors, medium, read, readKey, gist}; }

    std::string title;
    std::string authors;
    std::string medium;
    bool read;
    std::string readKey;
    std::string gist;
};

// Columns of the table, in cell order.
enum BookColumn
{
    TitleColumn = 0,
    AuthorsColumn = 1,
    MediumColumn = 2,
    ReadColumn = 3,
    ReadKeyColumn = 4,
    GistColumn = 5,
    BookColumnCount = 6
};

// A TAB, a line break or a NUL has no form in the file: each becomes one blank when text is stored in a cell,
// and when the list file is read (a NUL, since TABs and line ends divide the file).
inline bool hasNoFormInTheFile(char16_t c)
{
    return c == u'\t' || c == u'\r' || c == u'\n' || c == 0;
}
QString cellText(const QString& text);
// The same in place, for units or UTF-8 bytes already written.
void blankUnitsWithNoForm(char16_t* begin, char16_t* end);
void blankBytesWithNoForm(char* begin, char* end);
