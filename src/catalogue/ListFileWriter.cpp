#include "catalogue/BookListFile.h"

#include "catalogue/BulkWork.h"
#include "catalogue/LargeArray.h"
#include "catalogue/ListLineCodec.h"
#include "files/AtomicFile.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {
constexpr size_t rowsPerRun = 4096;
// With many threads the runs are half as long, so that the buffers of the runs in flight (one for each
// thread and one more) stay a few megabytes that are kept from save to save; with few threads the longer
// runs cost less to hand out.
size_t rowsPerRunOn(unsigned threads)
{
    return threads > 4 ? rowsPerRun / 2 : rowsPerRun;
}
// What the buffers kept from one save to the next may hold at most; a buffer that a long cell made
// larger goes back.
constexpr size_t keptRunBytes = size_t(16) << 20;

// Room for a run's lines. When the runs are formatted on worker threads the room is mapped from the
// system in ordinary pages (only those written cost memory) and passed from run to run; when the save
// ends, a few megabytes of it are kept for the next save and the rest goes back to the system. Taken from
// the heap, each worker's arena kept the pages of its runs after every save, and Find's save and scan
// together left twice that. A save on one thread takes its one run's room from the heap.
struct RunBuffer
{
    LargeArray<char> memory;
    size_t capacity = 0;
    size_t written = 0; // the most bytes a run has written into it: what it holds of the system's memory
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
            // Too small for this run: a larger one takes its place. Room to spare costs nothing until it
            // is written, and lets the next runs, a little longer or shorter, use it too.
            buffer.capacity = m_mapped ? room + room / 2 : room;
            buffer.memory =
                makeLargeArray<char>(buffer.capacity, m_mapped ? allocatePages : allocateFromHeap);
            buffer.written = 0;
        }
        return buffer;
    }
    void giveBack(RunBuffer buffer)
    {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(buffer));
    }
    // Keeps buffers holding at most bytes of written pages for the next save, so that it neither asks the
    // system for them again nor finds them unwritten; the others' pages go back.
    void keepAtMost(size_t bytes)
    {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_free, [&](const RunBuffer& b) {
            if (b.written <= bytes) {
                bytes -= b.written;
                return false;
            }
            return true;
        });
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
    char* const start = run.buffer.memory.get();
    char* p = start;
    for (size_t i = from; i < to; ++i) {
        // After a sort the rows' texts lie all over their blocks: asking for a later row's hides the wait.
        if (i + 8 < to) {
            const BookBytes later = books.view(i + 8);
            __builtin_prefetch(later.title.data());
            __builtin_prefetch(later.gist.data());
        }
        const BookBytes b = books.view(i);
        p = putBookLine(p, b);
        if (checkReadBack) {
            run.readBack = run.readBack && readKeyAndStartReadBack(b, i == 0);
        }
    }
    run.size = size_t(p - start);
    // The cells are looked at in the lines just written, which are still at hand, and not where they lie.
    if (checkReadBack) {
        run.readBack = run.readBack && linesReadBackExactly(std::string_view(start, run.size), to - from);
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
    const unsigned threads = n > rowsPerRun ? bulkWorkThreads() : 1;
    static RunBuffers mappedBuffers(true);
    RunBuffers localBuffers(false);
    RunBuffers& buffers = threads > 1 ? mappedBuffers : localBuffers;
    OrderedTasks<FormattedRows> tasks(threads);
    const auto write = [&](FormattedRows run) {
        written = written && file.write(run.buffer.memory.get(), static_cast<qsizetype>(run.size));
        run.buffer.written = std::max(run.buffer.written, run.size);
        readBack = readBack && run.readBack;
        buffers.giveBack(std::move(run.buffer));
    };
    const bool check = readsBack != nullptr;
    const size_t rows = rowsPerRunOn(threads);
    for (size_t from = 0; from < n; from += rows) {
        const size_t to = std::min(n, from + rows);
        tasks.add([&books, from, to, check, &buffers] { return formatRows(books, from, to, check, buffers); },
                  write);
    }
    tasks.finish(write);
    if (threads > 1) {
        mappedBuffers.keepAtMost(keptRunBytes);
    }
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
