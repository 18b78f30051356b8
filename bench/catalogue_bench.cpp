// catalogue_bench: the catalogue's bulk operations on made-up lists of 10,000, 100,000 and 1,000,000
// books, each with a table view attached as the main window has one, on the offscreen platform.
//
// Every heavy benchmark runs one iteration per repetition, so its median, min and max are those of
// single runs. The run may be narrowed with --benchmark_filter=.

#include "BenchSupport.h"
#include "catalogue/BookListFile.h"
#include "catalogue/BookModel.h"
#include "catalogue/ColumnSort.h"
#include "catalogue/ListLineCodec.h"
#include "catalogue/RowRelease.h"
#include "catalogue/SearchState.h"
#include "interchange/CsvWriter.h"
#include "interchange/ExportFile.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

void LoadList(benchmark::State& state)
{
    const auto n = static_cast<unsigned long long>(state.range(0));
    const QString path = catalogues().path(n);
    BenchTable table;
    // LoadList usually replaces a full table (after a save), so freeing the old rows is part of it:
    // they are read from the file here, not copied from the shared ones, so that they are freed.
    table.model.setBooks(readBookListFile(path, false).books);
    for (auto _ : state) {
        // As the main window does it: the table is emptied first, its old rows freed while the file is
        // read, then filled with one reset.
        const RowRelease oldRows(table.model.takeBooks());
        BookListRead read = readBookListFile(path, false);
        table.model.setBooks(std::move(read.books));
        table.paint();
    }
    if (table.model.rowCount() != static_cast<int>(n)) {
        state.SkipWithError("the list did not load whole");
    }
}

// File / Open of a CSV export of the same books as LoadList's list (the CSV that Save As writes, so every
// author and gist with a comma is quoted), answered with Replace Catalogue: read and map, then the table.
void ImportCsv(benchmark::State& state)
{
    const auto n = static_cast<unsigned long long>(state.range(0));
    const QString path = catalogues().scratchPath(QStringLiteral("import-%1.csv").arg(n));
    if (!QFile::exists(path) && !writeCsvFile(path, catalogues().books(n))) {
        state.SkipWithError("the CSV was not written");
        return;
    }
    BenchTable table;
    table.model.setBooks(readBookListFile(catalogues().path(n), false).books);
    for (auto _ : state) {
        table.model.clear();
        const ImportProbe probe = probeImportHead(path);
        table.model.setBooks(readExportFile(path, probe.guess.layout).books);
        table.paint();
    }
    if (table.model.rowCount() != static_cast<int>(n)) {
        state.SkipWithError("the CSV did not load whole");
    }
}

void SaveList(benchmark::State& state)
{
    const auto n = static_cast<unsigned long long>(state.range(0));
    const QString path = catalogues().scratchPath(QStringLiteral("save.txt"));
    BenchTable table;
    table.model.setBooks(catalogues().books(n));
    for (auto _ : state) {
        if (!writeBookListFile(path, table.model.books())) {
            state.SkipWithError("the list was not written");
        }
    }
}

// SaveList into a folder in memory (tmpfs), where the flush to the disk costs nothing: SaveList less
// its flush. Skipped where there is no /dev/shm.
void SaveListNoFlush(benchmark::State& state)
{
    const auto n = static_cast<unsigned long long>(state.range(0));
    QTemporaryDir memory(QStringLiteral("/dev/shm/quirebook-bench-XXXXXX"));
    if (!memory.isValid()) {
        state.SkipWithError("no folder in memory (/dev/shm)");
        return;
    }
    const QString path = memory.filePath(QStringLiteral("quirebooklist.txt"));
    BenchTable table;
    table.model.setBooks(catalogues().books(n));
    for (auto _ : state) {
        if (!writeBookListFile(path, table.model.books())) {
            state.SkipWithError("the list was not written");
        }
    }
}

// The disk's flush of a freshly written list file alone.
void SaveListFlush(benchmark::State& state)
{
    const auto n = static_cast<unsigned long long>(state.range(0));
    const QString path = catalogues().scratchPath(QStringLiteral("save-flush.txt"));
    const QByteArray bytes = formatBookList(catalogues().books(n).toBooks());
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
            !file.flush()) {
            state.SkipWithError("the list was not written");
            break;
        }
        state.ResumeTiming();
        if (::fdatasync(file.handle()) != 0) {
            state.SkipWithError("the flush failed");
        }
    }
}

void Sort(benchmark::State& state, SortHeading heading, int direction)
{
    const auto n = static_cast<unsigned long long>(state.range(0));
    const BookTable& original = catalogues().books(n);
    BenchTable table;
    for (auto _ : state) {
        state.PauseTiming();
        table.model.setBooks(original);
        table.paint();
        state.ResumeTiming();
        table.model.sortRows(heading, direction);
        table.paint();
    }
}

// What the painter asks for one screenful: about 20 rows of Title and Author(s) in mid-list.
void SearchScreenful(benchmark::State& state)
{
    const auto n = static_cast<unsigned long long>(state.range(0));
    BookModel model;
    model.setBooks(catalogues().books(n));
    const SearchState search{QStringLiteral("ton"), true};
    const int top = model.rowCount() / 2;
    int matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (int row = top; row < top + 20 && row < model.rowCount(); ++row) {
            for (int column = TitleColumn; column <= AuthorsColumn; ++column) {
                matches += IsSearchMatch(search, model, row, column) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = matches;
}

// One repaint of the visible rows with a search in force, scrolled to mid-list.
void PaintScreenful(benchmark::State& state)
{
    const auto n = static_cast<unsigned long long>(state.range(0));
    BenchTable table;
    table.model.setBooks(catalogues().books(n));
    table.search = {QStringLiteral("ton"), true};
    table.scrollTo(table.model.rowCount() / 2);
    for (auto _ : state) {
        table.paint();
    }
}

struct Heading
{
    const char* name;
    SortHeading heading;
};

void registerAll()
{
    const Heading headings[] = {{"Title", SortHeading::Title},
                                {"Author", SortHeading::Author},
                                {"Medium", SortHeading::Medium},
                                {"Read", SortHeading::Read}};
    for (const long long n : benchSizes()) {
        heavy(benchmark::RegisterBenchmark("LoadList", LoadList), n);
        heavy(benchmark::RegisterBenchmark("ImportCsv", ImportCsv), n);
        heavy(benchmark::RegisterBenchmark("SaveList", SaveList), n);
        heavy(benchmark::RegisterBenchmark("SaveListNoFlush", SaveListNoFlush), n);
        heavy(benchmark::RegisterBenchmark("SaveListFlush", SaveListFlush), n);
        for (const Heading& h : headings) {
            for (const int direction : {Ascending, Descending}) {
                const std::string name =
                    std::string("Sort") + h.name + (direction == Ascending ? "Ascending" : "Descending");
                const SortHeading heading = h.heading;
                heavy(benchmark::RegisterBenchmark(
                          name.c_str(),
                          [heading, direction](benchmark::State& state) { Sort(state, heading, direction); }),
                      n);
            }
        }
        light(benchmark::RegisterBenchmark("SearchScreenful", SearchScreenful), n);
        light(benchmark::RegisterBenchmark("PaintScreenful", PaintScreenful), n);
    }
}

} // namespace

void registerWindowBenchmarks();

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        registerAll();
        registerWindowBenchmarks();
    });
}
