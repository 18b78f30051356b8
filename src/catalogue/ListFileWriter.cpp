#include "catalogue/BookListFile.h"

#include "catalogue/BulkWork.h"
#include "catalogue/ListLineCodec.h"
#include "files/AtomicFile.h"

#include <algorithm>

namespace {
// Lines of a run of rows, formatted on a worker thread while the runs before it are written.
struct FormattedRows
{
    QByteArray bytes;
    bool readBack = true;
};

constexpr size_t rowsPerRun = 4096;

FormattedRows formatRows(const BookTable& books, size_t from, size_t to, bool checkReadBack)
{
    FormattedRows run;
    qsizetype units = 0;
    for (size_t i = from; i < to; ++i) {
        const BookView b = books.view(i);
        units += b.title.size() + b.authors.size() + b.medium.size() + b.gist.size();
    }
    run.bytes.reserve(units + units / 8 + static_cast<qsizetype>(to - from) * 6 + 64);
    for (size_t i = from; i < to; ++i) {
        // After a sort the rows' texts lie all over their blocks: asking for a later row's hides the wait.
        if (i + 8 < to) {
            const BookView later = books.view(i + 8);
            __builtin_prefetch(later.title.utf16());
            __builtin_prefetch(later.gist.utf16());
        }
        const BookView b = books.view(i);
        appendBookLine(run.bytes, b);
        if (checkReadBack) {
            run.readBack = run.readBack && readsBackExactly(b, i == 0);
        }
    }
    return run;
}
} // namespace

bool writeBookListFile(const QString& path, const BookTable& books, QString* error, bool* readsBack,
                       AtomicFile::Links links)
{
    AtomicFile file(path, links);
    if (!file.open()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    // Formatted a run of rows at a time on worker threads and written in order: a large catalogue needs no
    // second copy of itself as file text.
    const size_t n = books.size();
    bool written = true;
    bool readBack = true;
    OrderedTasks<FormattedRows> tasks(n > rowsPerRun ? bulkWorkThreads() : 1);
    const auto write = [&](FormattedRows run) {
        written = written && file.write(run.bytes);
        readBack = readBack && run.readBack;
    };
    const bool check = readsBack != nullptr;
    for (size_t from = 0; from < n; from += rowsPerRun) {
        const size_t to = std::min(n, from + rowsPerRun);
        tasks.add([&books, from, to, check] { return formatRows(books, from, to, check); }, write);
    }
    tasks.finish(write);
    if (!written || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    if (readsBack) {
        *readsBack = readBack;
    }
    return true;
}
