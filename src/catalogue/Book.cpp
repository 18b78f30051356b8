#include "catalogue/Book.h"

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
