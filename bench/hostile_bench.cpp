// Files made to hurt, timed as the window meets them: a list whose one title is 50 MB long among 10,000
// ordinary books (load and first paint, a sort by title, a switch to the Gist view), and a settings file of
// 50 MB of directive lines (read, and the memory it leaves).
#include "BenchSupport.h"
#include "catalogue/BookListFile.h"
#include "catalogue/ColumnSort.h"
#include "settings/WindowPosition.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {
constexpr long long hugeCellBytes = 50LL << 20;
constexpr long long ordinaryBooks = 10000;

QString hugeCellList()
{
    static const QString path = [] {
        const QString file = catalogues().scratchPath(QStringLiteral("huge-cell.txt"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            qFatal("cannot write %s", qPrintable(file));
        }
        QFile ordinary(catalogues().path(ordinaryBooks));
        ordinary.open(QIODevice::ReadOnly);
        const QByteArray lines = ordinary.readAll();
        const qsizetype half = lines.indexOf('\n', lines.size() / 2) + 1;
        out.write(lines.left(half));
        out.write(QByteArray(hugeCellBytes, 'w') + "\tAuthor, An\tPaperback\t0\tA gist\n");
        out.write(lines.mid(half));
        return file;
    }();
    return path;
}

void HugeCellLoad(benchmark::State& state)
{
    BenchTable table;
    for (auto _ : state) {
        table.model.clear();
        table.model.setBooks(readBookListFile(hugeCellList(), true).books);
        table.scrollTo(int(ordinaryBooks / 2) - 5);
        table.paint();
    }
}

void HugeCellSortTitle(benchmark::State& state)
{
    BenchTable table;
    table.model.setBooks(readBookListFile(hugeCellList(), true).books);
    int direction = Ascending;
    for (auto _ : state) {
        table.model.sortRows(SortHeading::Title, direction);
        direction = -direction;
        // The long title sorts last or first: bring it on screen.
        table.scrollTo(direction == Descending ? table.model.rowCount() - 5 : 0);
        table.paint();
    }
}

void HugeCellGistView(benchmark::State& state)
{
    BenchTable table;
    table.model.setBooks(readBookListFile(hugeCellList(), true).books);
    table.scrollTo(int(ordinaryBooks / 2) - 5);
    bool gist = false;
    for (auto _ : state) {
        gist = !gist;
        table.view.setColumnHidden(GistColumn, !gist);
        table.view.setColumnHidden(AuthorsColumn, gist);
        table.view.setColumnHidden(MediumColumn, gist);
        table.view.setColumnHidden(ReadColumn, gist);
        table.paint();
    }
}

QString hugeSettingsFile()
{
    static const QString path = [] {
        const QString file = catalogues().scratchPath(QStringLiteral("huge-settings.txt"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            qFatal("cannot write %s", qPrintable(file));
        }
        const QByteArray line = "#x y\n";
        const QByteArray block = line.repeated(1 << 16);
        for (long long written = 0; written < hugeCellBytes; written += block.size()) {
            out.write(block);
        }
        return file;
    }();
    return path;
}

// What the process holds in memory now.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

void HugeSettingsFile(benchmark::State& state)
{
    const QString path = hugeSettingsFile();
    double held = 0;
    for (auto _ : state) {
        const double before = residentMiB();
        QList<directiveClass> directives{directiveClass{}};
        benchmark::DoNotOptimize(LoadWindowPosition(path, directives));
        held = residentMiB() - before;
    }
    // What the directives read keep in memory, as the program keeps them while it runs.
    state.counters["held_MiB"] = held;
}
} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        for (auto* b : {benchmark::RegisterBenchmark("HugeCellLoad", HugeCellLoad),
                        benchmark::RegisterBenchmark("HugeCellSortTitle", HugeCellSortTitle),
                        benchmark::RegisterBenchmark("HugeCellGistView", HugeCellGistView),
                        benchmark::RegisterBenchmark("HugeSettingsFile", HugeSettingsFile)}) {
            b->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
        }
    });
}
