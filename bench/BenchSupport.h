#pragma once

#include "catalogue/Book.h"
#include "catalogue/BookModel.h"
#include "catalogue/SearchState.h"
#include "ui/main/BookTableView.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <vector>

namespace benchmark {
namespace internal {
class Benchmark;
}
} // namespace benchmark

// Offscreen platform unless one is chosen; a temporary home folder, and Qt's test folders in it.
void prepareBenchEnvironment();

// The body of a benchmark program: the environment above, the application, then the benchmarks that
// registerAll registers, run as the command line asks. Returns the exit code.
int runBenchmarks(int argc, char** argv, const std::function<void()>& registerAll);

// The sizes every benchmark runs at.
const std::vector<long long>& benchSizes();
// One timed run per repetition, in milliseconds of wall time, with median, min and max.
benchmark::internal::Benchmark* heavy(benchmark::internal::Benchmark* b, long long n);
// Many runs per repetition, in microseconds, for what takes far less than a millisecond.
benchmark::internal::Benchmark* light(benchmark::internal::Benchmark* b, long long n);

// Generated list files, one per size, made on first use in a temporary folder.
class Catalogues
{
public:
    QString path(unsigned long long n);
    // The books of path(n) in file order.
    const BookTable& books(unsigned long long n);
    QString scratchPath(const QString& name) const;

private:
    QTemporaryDir m_dir;
    std::map<unsigned long long, QString> m_paths;
    std::map<unsigned long long, BookTable> m_books;
};
Catalogues& catalogues();

// The main window's table over a model, with its own search state, set up as the window sets it up and
// about 20 rows high.
class BenchTable
{
public:
    BenchTable();
    // Draws the visible cells now.
    void paint();
    void scrollTo(int row);

    SearchState search;
    BookModel model;
    BookTableView view;
};
