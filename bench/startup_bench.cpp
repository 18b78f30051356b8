// startup_bench N [RUNS]: start-up with a catalogue of N books in the preferences folder.
//
// Each run is a fresh process, started as the program starts, on the offscreen platform with a home
// folder of its own: the time from the step before the application object (App::prepareStart, which
// begins reading the list) to the end of the first paint of the book table, the peak resident memory of
// the process then, and its peak after the window has been closed (which saves the list). Prints the median, min and max of the runs (5 unless RUNS is
// given), the list file's size and the memory allowed for it.

#include "CatalogueMaker.h"
#include "Median.h"
#include "app/App.h"
#include "state/ModuleState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Notes the end of the first paint of the book table, then ends the event loop.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(const QElapsedTimer& clock) : m_clock(clock) {}
    qint64 nanoseconds = -1;
    long peakKilobytes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && nanoseconds < 0) {
            auto* view = qobject_cast<QTableView*>(watched->parent());
            if (view && view->objectName() == QLatin1String("LB1") && watched == view->viewport()) {
                // The paint runs when this returns; the zero timer fires once it is done.
                QTimer::singleShot(0, qApp, [this] {
                    nanoseconds = m_clock.nsecsElapsed();
                    peakKilobytes = peakResidentKilobytes();
                    QCoreApplication::quit();
                });
            }
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
};

// One start-up, in a process whose home folder already holds the book list.
int child(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    resetModuleState();
    QElapsedTimer clock;
    clock.start();
    App::prepareStart();
    App app(argc, argv);
    if (app.claimPreferencesFolder() >= 0) {
        return 2;
    }
    app.attachMenuHandlers();
    FirstPaint firstPaint(clock);
    app.installEventFilter(&firstPaint);
    app.exec();
    // Quitting closes the window, which saves the list: the peak of the whole run includes that.
    app.closeAllWindows();
    std::printf("%lld %ld %ld\n", static_cast<long long>(firstPaint.nanoseconds), firstPaint.peakKilobytes,
                peakResidentKilobytes());
    return firstPaint.nanoseconds < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--child") {
        return child(argc, argv);
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s N [RUNS]\n", argv[0]);
        return 2;
    }
    const unsigned long long n = std::strtoull(argv[1], nullptr, 10);
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    const QString list = bookListPath();
    {
        QFile out(list);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(list));
            return 1;
        }
        makeCatalogue(n, [&](const std::string& chunk) { out.write(chunk.data(), qint64(chunk.size())); });
    }
    const double fileMegabytes = double(QFileInfo(list).size()) / (1024.0 * 1024.0);

    std::vector<double> times;
    std::vector<double> peaks;
    std::vector<double> sessionPeaks;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setProgram(QString::fromLocal8Bit(argv[0]));
        process.setArguments({QStringLiteral("--child")});
        // The offscreen platform's remarks about what it cannot do are not figures.
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start();
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        long long ns = 0;
        long kb = 0;
        long sessionKb = 0;
        if (std::sscanf(process.readAllStandardOutput().constData(), "%lld %ld %ld", &ns, &kb, &sessionKb) !=
            3) {
            std::fprintf(stderr, "run %d gave no figures\n", i + 1);
            return 1;
        }
        times.push_back(double(ns) / 1e6);
        peaks.push_back(double(kb) / 1024.0);
        sessionPeaks.push_back(double(sessionKb) / 1024.0);
    }
    const auto [tmin, tmax] = std::minmax_element(times.begin(), times.end());
    const auto [pmin, pmax] = std::minmax_element(peaks.begin(), peaks.end());
    std::printf("books %llu, list file %.1f MB, runs %d\n", n, fileMegabytes, runs);
    std::printf("start-up to first paint: median %.1f ms, min %.1f, max %.1f\n", median(times), *tmin, *tmax);
    std::printf("peak resident memory at first paint: median %.1f MB, min %.1f, max %.1f "
                "(allowed 3 x file + 100 = %.1f MB)\n",
                median(peaks), *pmin, *pmax, 3 * fileMegabytes + 100);
    std::printf("peak resident memory after closing, which saves the list: median %.1f MB\n",
                median(sessionPeaks));
    return 0;
}
