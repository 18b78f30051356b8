#include "BenchSupport.h"

#include "CatalogueMaker.h"
#include "catalogue/BookListFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardPaths>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {
int repetitionsFor(long long n)
{
    if (n <= 10000) {
        return 25;
    }
    if (n <= 100000) {
        return 11;
    }
    return 5;
}

benchmark::internal::Benchmark* withSpread(benchmark::internal::Benchmark* b)
{
    return b
        ->ComputeStatistics(
            "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
}
} // namespace

void prepareBenchEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A home of its own: the preferences folder of a run is never the real one.
    static QTemporaryDir home;
    if (!home.isValid()) {
        qFatal("no temporary folder for the home folder");
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    QStandardPaths::setTestModeEnabled(true);
}

int runBenchmarks(int argc, char** argv, const std::function<void()>& registerAll)
{
    prepareBenchEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

const std::vector<long long>& benchSizes()
{
    static const std::vector<long long> sizes{10000, 100000, 1000000};
    return sizes;
}

benchmark::internal::Benchmark* heavy(benchmark::internal::Benchmark* b, long long n)
{
    return withSpread(
        b->Arg(n)->Iterations(1)->Repetitions(repetitionsFor(n))->Unit(benchmark::kMillisecond));
}

benchmark::internal::Benchmark* light(benchmark::internal::Benchmark* b, long long n)
{
    return withSpread(b->Arg(n)->MinTime(0.05)->Repetitions(9)->Unit(benchmark::kMicrosecond));
}

QString Catalogues::path(unsigned long long n)
{
    auto found = m_paths.find(n);
    if (found != m_paths.end()) {
        return found->second;
    }
    const QString file = m_dir.filePath(QStringLiteral("catalogue-%1.txt").arg(n));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(file));
    }
    makeCatalogue(
        n, [&](const std::string& chunk) { out.write(chunk.data(), static_cast<qint64>(chunk.size())); });
    out.close();
    m_paths.emplace(n, file);
    return file;
}

const BookTable& Catalogues::books(unsigned long long n)
{
    auto found = m_books.find(n);
    if (found == m_books.end()) {
        found = m_books.emplace(n, readBookListFile(path(n), false).books).first;
    }
    return found->second;
}

QString Catalogues::scratchPath(const QString& name) const
{
    return m_dir.filePath(name);
}

Catalogues& catalogues()
{
    static Catalogues c;
    return c;
}

BenchTable::BenchTable()
{
    view.setObjectName(QStringLiteral("LB1"));
    showCatalogue(view, model, &search);
    view.resize(760, 20 * view.verticalHeader()->defaultSectionSize() + 2);
    view.show();
    QCoreApplication::processEvents();
}

void BenchTable::paint()
{
    view.viewport()->repaint();
}

void BenchTable::scrollTo(int row)
{
    view.scrollTo(model.index(row, TitleColumn), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
}
