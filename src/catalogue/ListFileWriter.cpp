#include "catalogue/BookListFile.h"

#include "catalogue/ListLineCodec.h"
#include "files/AtomicFile.h"

bool writeBookListFile(const QString& path, const std::vector<Book>& books, QString* error)
{
    AtomicFile file(path);
    if (!file.open()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    // Written a block at a time: a large catalogue needs no second copy of itself as file text.
    constexpr qsizetype blockSize = 1 << 20;
    QByteArray block;
    block.reserve(blockSize + (1 << 16));
    bool written = true;
    const size_t n = books.size();
    for (size_t i = 0; i < n; ++i) {
        // The cells' texts lie all over the heap: asking for those of a later row hides the wait.
        if (i + 8 < n) {
            const Book& later = books[i + 8];
            __builtin_prefetch(later.title.constData());
            __builtin_prefetch(later.authors.constData());
            __builtin_prefetch(later.gist.constData());
        }
        appendBookLine(block, books[i]);
        if (block.size() >= blockSize) {
            written = written && file.write(block);
            block.resize(0);
        }
    }
    written = written && file.write(block);
    if (!written || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}
