#include "catalogue/BookListFile.h"

#include "catalogue/BulkWork.h"
#include "catalogue/LargeArray.h"
#include "catalogue/ListLineCodec.h"
#include "files/AtomicFile.h"

#include <algorithm>
#include <mutex>

namespace {
constexpr size_t rowsPerRun = 4096;
// Below this a run's buffer comes from the heap, on the thread that saves.
constexpr size_t mappedRunBytes = size_t(2) << 20;

// Room for a run's lines. When the runs are formatted on worker threads the buffers are mapped from the
// system, passed from run to run, and given back to it when the save ends: taken from the heap, each
// worker's arena would keep the pages of its runs after the save.
struct RunBuffer
{
    LargeArray<char> bytes;
    size_t capacity = 0;
};

class RunBuffers
{
public:
    explicit RunBuffers(bool mapped) : m_mapped(mapped) {}

    RunBuffer take(size_t room)
    {
        RunBuffer buffer;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_free.empty()) {
                buffer = std::move(m_free.back());
                m_free.pop_back();
            }
        }
        if (buffer.capacity < room) {
            // Too small for this run: its pages go back now, and the larger one takes its place.
            buffer.bytes.reset();
            buffer.bytes = makeLargeArray<char>(m_mapped ? std::max(room, mappedRunBytes) : room);
            const size_t mapped = buffer.bytes.get_deleter().mapped;
            buffer.capacity = mapped > 0 ? mapped : room;
        }
        return buffer;
    }
    void giveBack(RunBuffer buffer)
    {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(buffer));
    }

private:
    const bool m_mapped;
    std::mutex m_mutex;
    std::vector<RunBuffer> m_free;
};

// Lines of a run of rows, formatted on a worker thread while the runs before it are written.
struct FormattedRows
{
    RunBuffer buffer;
    size_t size = 0;
    bool readBack = true;
};

FormattedRows formatRows(const BookTable& books, size_t from, size_t to, bool checkReadBack,
                         RunBuffers& buffers)
{
    size_t room = 0;
    for (size_t i = from; i < to; ++i) {
        room += bookLineRoom(books.view(i));
    }
    FormattedRows run;
    run.buffer = buffers.take(room);
    char* const start = run.buffer.bytes.get();
    char* p = start;
    for (size_t i = from; i < to; ++i) {
        // After a sort the rows' texts lie all over their blocks: asking for a later row's hides the wait.
        if (i + 8 < to) {
            const BookView later = books.view(i + 8);
            __builtin_prefetch(later.title.utf16());
            __builtin_prefetch(later.gist.utf16());
        }
        const BookView b = books.view(i);
        p = putBookLine(p, b);
        if (checkReadBack) {
            run.readBack = run.readBack && readsBackExactly(b, i == 0);
        }
    }
    run.size = size_t(p - start);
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
    const unsigned threads = n > rowsPerRun ? bulkWorkThreads() : 1;
    RunBuffers buffers(threads > 1);
    OrderedTasks<FormattedRows> tasks(threads);
    const auto write = [&](FormattedRows run) {
        written = written && file.write(run.buffer.bytes.get(), static_cast<qsizetype>(run.size));
        readBack = readBack && run.readBack;
        buffers.giveBack(std::move(run.buffer));
    };
    const bool check = readsBack != nullptr;
    for (size_t from = 0; from < n; from += rowsPerRun) {
        const size_t to = std::min(n, from + rowsPerRun);
        tasks.add([&books, from, to, check, &buffers] { return formatRows(books, from, to, check, buffers); },
                  write);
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
