#include "catalogue/BookListFile.h"

#include "catalogue/BulkWork.h"
#include "catalogue/ListLineCodec.h"
#include "catalogue/ListTextReader.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>

namespace {
// Bytes of the file not yet handed on, in a buffer of its own that a task can take away.
struct PendingText
{
    std::unique_ptr<char[]> data;
    size_t size = 0;
    size_t capacity = 0;

    void makeRoom(size_t more)
    {
        if (capacity - size >= more) {
            return;
        }
        // Doubling keeps a line longer than a block from being copied over and over.
        const size_t wider = std::max(capacity * 2, size + more);
        std::unique_ptr<char[]> grown(new char[wider]);
        if (size > 0) {
            std::memcpy(grown.get(), data.get(), size);
        }
        data = std::move(grown);
        capacity = wider;
    }
};

bool isUtf16(std::string_view head)
{
    return head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
}

// The end of the last line end in bytes (one past it), or 0 when there is none.
size_t afterLastLineEnd(std::string_view bytes)
{
    for (size_t i = bytes.size(); i > 0; --i) {
        if (bytes[i - 1] == '\n' || bytes[i - 1] == '\r') {
            return i;
        }
    }
    return 0;
}

// Reads an open list file of 8-bit text in blocks. The whole lines of each block are read into books on
// worker threads while the next block is read, and their books are appended in file order; a line cut by
// a block's end goes with the next block. False for UTF-16, which must be read as a whole, or when
// reading fails; under requireText a file whose start is not text (isTextSample) is NotText.
bool readUtf8Blocks(QFile& file, bool requireText, const ListReadShape& shape, BookListRead& result)
{
    // Smaller blocks keep less in flight for a small file; a large one wants fewer tasks, each of a text a
    // little more than the table's huge-page blocks hold (its texts are its bytes less the TABs, the read
    // flags and the line ends), so that each task fills one and leaves a small block after it.
    const size_t blockSize = shape.blockSize != 0               ? shape.blockSize
                             : file.size() < (qint64(64) << 20) ? size_t(256) << 10
                                                                : hugePageBytes + (size_t(64) << 10);
    // Two blocks more in flight than there are threads keep every thread at work while this one reads the
    // next block and appends the rows of the last (on two processors, a sixth off the load of a million).
    const unsigned threads = bulkWorkThreads();
    const unsigned inFlight = shape.threads != 0 ? shape.threads : threads > 1 ? threads + 2 : 1;
    // A block's buffer comes back with its rows and takes the next block's bytes: fresh memory costs a
    // page fault for every page first written, more than reading the file does.
    struct ReadBlock
    {
        BookTable rows;
        PendingText text;
    };
    std::vector<PendingText> spare;
    // A file of one block is read on this thread: starting a thread would cost more than it saves.
    OrderedTasks<ReadBlock> tasks(file.size() > static_cast<qint64>(blockSize) ? inFlight : 1);
    const auto append = [&result, &spare](ReadBlock block) {
        result.books.append(std::move(block.rows));
        block.text.size = 0;
        spare.push_back(std::move(block.text));
    };
    PendingText pending;
    bool first = true;
    for (;;) {
        // The first block holds the sample that tells text from data (and so the longest byte-order mark)
        // after a UTF-8 byte-order mark, however small the blocks are.
        const size_t want = first ? std::max(blockSize, textSampleSize + 3) : blockSize;
        pending.makeRoom(want);
        char* const fresh = pending.data.get() + pending.size;
        qint64 got = file.read(fresh, static_cast<qint64>(want));
        if (got < 0) {
            result.status = BookListRead::Unreadable;
            result.reason = file.errorString();
            return false;
        }
        if (first) {
            if (std::string_view(fresh, static_cast<size_t>(got)).starts_with("\xEF\xBB\xBF")) {
                std::memmove(fresh, fresh + 3, static_cast<size_t>(got - 3));
                got -= 3;
            }
            const std::string_view block(fresh, static_cast<size_t>(got));
            if (isUtf16(block)) {
                return false;
            }
            if (requireText && !isTextSample(block.substr(0, textSampleSize))) {
                result.status = BookListRead::NotText;
                return true;
            }
            // Room for the rows the file holds if its lines are like its first ones.
            const auto lines = std::count(block.begin(), block.end(), '\n');
            if (lines > 0 && got > 0) {
                const double perByte = double(lines) / double(got);
                result.books.reserve(static_cast<size_t>(perByte * double(file.size()) * 1.02) + 16);
            }
            first = false;
        }
        const std::string_view block(fresh, static_cast<size_t>(got));
        pending.size += block.size();
        const bool last = got == 0;
        // Only the fresh bytes are searched: what was left over before holds no line end.
        const size_t cut = last ? pending.size : afterLastLineEnd(block);
        if (cut != 0) {
            const size_t length = last ? pending.size : pending.size - block.size() + cut;
            PendingText rest;
            if (!spare.empty()) {
                rest = std::move(spare.back());
                spare.pop_back();
            }
            rest.makeRoom(pending.size - length + blockSize);
            std::memcpy(rest.data.get(), pending.data.get() + length, pending.size - length);
            rest.size = pending.size - length;
            tasks.add(
                [text = std::move(pending), length]() mutable {
                    BookTable rows = readListLines(std::string_view(text.data.get(), length));
                    return ReadBlock{std::move(rows), std::move(text)};
                },
                append);
            pending = std::move(rest);
        }
        if (last) {
            break;
        }
    }
    tasks.finish(append);
    result.status = BookListRead::Ok;
    return true;
}
} // namespace

BookListRead readBookListFile(const QString& path, bool requireText)
{
    return readBookListFile(path, requireText, ListReadShape{});
}

BookListRead readBookListFile(const QString& path, bool requireText, const ListReadShape& shape)
{
    BookListRead result;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            // There may be a list there that this process cannot see: that is not an empty catalogue.
            result.status = BookListRead::Unreadable;
            result.reason = QString::fromLocal8Bit(std::strerror(errno));
        }
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = BookListRead::Unreadable;
        result.reason = QString::fromLocal8Bit(std::strerror(S_ISDIR(info.st_mode) ? EISDIR : EINVAL));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.status = BookListRead::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    bool read = false;
    try {
        read = readUtf8Blocks(file, requireText, shape, result);
    } catch (const std::length_error&) {
        // A line of more than four thousand million characters is no book that the table can hold.
        result.status = BookListRead::Unreadable;
        result.reason = QStringLiteral("a line is too long to be read as a book");
    }
    if (read || result.status == BookListRead::Unreadable) {
        if (result.status == BookListRead::Unreadable) {
            result.books.clear();
        }
        return result;
    }
    // UTF-16 with a byte-order mark: read the file whole.
    result.books.clear();
    if (!file.seek(0)) {
        result.status = BookListRead::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = BookListRead::Unreadable;
        result.reason = file.errorString();
        return result;
    }
    if (requireText && !looksLikeText(bytes)) {
        result.status = BookListRead::NotText;
        return result;
    }
    result.books = BookTable(parseBookList(decodeListText(bytes)));
    result.status = BookListRead::Ok;
    return result;
}
