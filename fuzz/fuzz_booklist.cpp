// Any bytes read as a book list: decoding and parsing never fail, and a parsed list that is written and
// read back gives the same books.

#include "catalogue/BookListFile.h"
#include "catalogue/ListLineCodec.h"

#include "FuzzText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::vector<Book> savable(std::vector<Book> books)
{
    for (Book& b : books) {
        b.title = savable(b.title);
        b.authors = savable(b.authors);
        b.medium = savable(b.medium);
        b.gist = savable(b.gist);
    }
    return books;
}

// Written first, a title that begins with U+FEFF makes the file begin with a byte-order mark, which the
// reader rightly takes for one. That invisible character is all that may differ.
std::vector<Book> withoutLeadingMarks(std::vector<Book> books)
{
    if (!books.empty()) {
        QString& title = books.front().title;
        while (title.startsWith(QChar::ByteOrderMark)) {
            title.remove(0, 1);
        }
    }
    return books;
}

[[noreturn]] void differ(const std::vector<Book>& expected, const std::vector<Book>& actual)
{
    std::fprintf(stderr, "written list reads back as %zu books instead of %zu\n", actual.size(),
                 expected.size());
    for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
        if (!(expected[i] == actual[i])) {
            std::fprintf(stderr, "first difference in book %zu:\n  %s\n  %s\n", i,
                         (expected[i].title + u'|' + expected[i].authors + u'|' + expected[i].medium + u'|' +
                          expected[i].readKey + u'|' + expected[i].gist)
                             .toUtf8()
                             .toHex(' ')
                             .constData(),
                         (actual[i].title + u'|' + actual[i].authors + u'|' + actual[i].medium + u'|' +
                          actual[i].readKey + u'|' + actual[i].gist)
                             .toUtf8()
                             .toHex(' ')
                             .constData());
            break;
        }
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<Book> books = parseBookList(decodeListText(bytes));
    for (const Book& b : books) {
        if (b.readKey != (b.read ? u"1" : u"0")) {
            std::fprintf(stderr, "read key out of step with the read flag\n");
            std::abort();
        }
    }

    const QByteArray written = formatBookList(books);
    const std::vector<Book> again = withoutLeadingMarks(parseBookList(decodeListText(written)));
    const std::vector<Book> expected = withoutLeadingMarks(savable(books));
    if (again != expected) {
        differ(expected, again);
    }
    // Saving what was read back writes the same file again.
    const auto unmarked = [](QByteArray b) {
        while (b.startsWith("\xEF\xBB\xBF")) {
            b.remove(0, 3);
        }
        return b;
    };
    if (unmarked(formatBookList(parseBookList(decodeListText(written)))) != unmarked(written)) {
        std::fprintf(stderr, "second save differs from the first\n");
        std::abort();
    }
    return 0;
}
