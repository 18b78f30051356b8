#include "catalogue/Book.h"

#include "catalogue/TextDecoding.h"

#include <algorithm>

QString cellText(const QString& text)
{
    const auto* const units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    if (std::none_of(units, units + n, hasNoFormInTheFile)) {
        return text;
    }
    QString result = text;
    char16_t* const begin = reinterpret_cast<char16_t*>(result.data());
    blankUnitsWithNoForm(begin, begin + n);
    return result;
}

void blankUnitsWithNoForm(char16_t* begin, char16_t* end)
{
    std::replace_if(begin, end, hasNoFormInTheFile, u' ');
}

void blankBytesWithNoForm(char* begin, char* end)
{
    std::replace_if(
        begin, end, [](char c) { return hasNoFormInTheFile(static_cast<unsigned char>(c)); }, ' ');
}

Utf8Book::Utf8Book(BookView book)
    : title(toUtf8(book.title)), authors(toUtf8(book.authors)), medium(toUtf8(book.medium)), read(book.read),
      readKey(toUtf8(book.readKey)), gist(toUtf8(book.gist))
{
}

Book BookBytes::toBook() const
{
    Book b;
    b.title = fromUtf8Text(title);
    b.authors = fromUtf8Text(authors);
    b.medium = fromUtf8Text(medium);
    b.read = read;
    b.readKey = fromUtf8Text(readKey);
    b.gist = fromUtf8Text(gist);
    return b;
}

Book BookView::toBook() const
{
    Book b;
    b.title = title.toString();
    b.authors = authors.toString();
    b.medium = medium.toString();
    b.read = read;
    b.readKey = readKey.toString();
    b.gist = gist.toString();
    return b;
}
