// Any bytes saved as a file and loaded with readBookListFile give the books that the in-memory reader
// finds in the same bytes, whichever way the file reader takes (block by block, or whole); with
// requireText exactly the files that are not text are refused. Built as fuzz_listfile_blocks, every
// input is put behind a line of filler so that it straddles the boundary between two blocks of the file
// reader (slow: each file is then a mebibyte).

#include "catalogue/BookListFile.h"
#include "catalogue/ListLineCodec.h"

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

QString g_folder;

void removeFolder()
{
    QFile::remove(g_folder + QStringLiteral("/list.txt"));
    ::rmdir(QFile::encodeName(g_folder).constData());
}

QString listPath()
{
    if (g_folder.isEmpty()) {
        // In memory where there is such a folder: every input is a file written and read twice.
        char pattern[] = "/dev/shm/fuzz_listfile.XXXXXX";
        if (::access("/dev/shm", W_OK) != 0) {
            std::memcpy(pattern, "/tmp/fuzz_listfile.XXXXXX", sizeof "/tmp/fuzz_listfile.XXXXXX");
        }
        if (!::mkdtemp(pattern)) {
            std::abort();
        }
        g_folder = QString::fromLocal8Bit(pattern);
        std::atexit(removeFolder);
    }
    return g_folder + QStringLiteral("/list.txt");
}

[[noreturn]] void fail(const char* what, const std::vector<Book>& expected, const BookTable& table)
{
    const std::vector<Book> actual = table.toBooks();
    std::fprintf(stderr, "%s: %zu books from the file, %zu from memory\n", what, actual.size(),
                 expected.size());
    for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
        if (!(expected[i] == actual[i])) {
            const auto line = [](const Book& b) {
                return (b.title.left(40) + u'|' + b.authors + u'|' + b.medium + u'|' + b.readKey + u'|' +
                        b.gist)
                    .toUtf8()
                    .toHex(' ');
            };
            std::fprintf(stderr, "first difference in book %zu:\n  memory %s\n  file   %s\n", i,
                         line(expected[i]).constData(), line(actual[i]).constData());
            break;
        }
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
#ifdef QB_STRADDLE_BLOCKS
    if (size < 1) {
        return 0;
    }
    // The file reader's blocks are 256 KiB for a file this small, so a mebibyte is a block's end; the rest of
    // the input starts data[0] % 64 + 1 bytes before it.
    constexpr qsizetype block = 1 << 20;
    const qsizetype before = 1 + data[0] % 64;
    QByteArray filler(block - before - 1, 'x');
    filler.append('\n');
    bytes = filler + bytes.mid(1);
#endif

    const QString path = listPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            std::abort();
        }
    }
    // As the table holds the books: a lone half of a surrogate pair is U+FFFD there.
    const std::vector<Book> expected = BookTable(parseBookList(decodeListText(bytes))).toBooks();

    const BookListRead own = readBookListFile(path, false);
    if (own.status != BookListRead::Ok) {
        std::fprintf(stderr, "list file not read: status %d\n", int(own.status));
        std::abort();
    }
    if (own.books.toBooks() != expected) {
        fail("list file read differently", expected, own.books);
    }

    const BookListRead picked = readBookListFile(path, true);
    if (!looksLikeText(bytes)) {
        if (picked.status != BookListRead::NotText || !picked.books.empty()) {
            std::fprintf(stderr, "file that is not text not refused: status %d\n", int(picked.status));
            std::abort();
        }
    } else if (picked.status != BookListRead::Ok || picked.books.toBooks() != expected) {
        fail("picked file read differently", expected, picked.books);
    }
    return 0;
}
