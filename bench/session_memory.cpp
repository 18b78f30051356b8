// session_memory N [RUNS] [--trim]: the memory of a whole session with the real main window on N books.
//
// Each run is a fresh process with a home folder of its own, on the offscreen platform, with the tests'
// fake platform answering the boxes. It makes the list of N books (as make_catalogue does), opens the main
// window on it and then works through a session one operation at a time: first paint; a click on each
// heading, ascending and then with Shift held descending; Find of a title from the middle of the list; Add
// (a book appended, saved); an in-place edit of a cell ended with Return; the Gist view on and off; Remove
// of a book in mid-list; Quit (the close, which saves). For each operation: its time until the window has
// drawn again, the resident memory right after it (VmRSS) and the peak during that operation alone (VmHWM,
// reset before it through /proc/self/clear_refs). Memory is in MB of 10^6 bytes; an operation whose peak
// is over 2 x the list file + 100 MB is marked. With RUNS (default 3) the medians of the runs follow.
// --trim gives the heap's free pages back to the system (malloc_trim) after each operation, to tell
// memory that is held from memory that is only kept by the allocator.

#include "CatalogueMaker.h"
#include "FakePlatform.h"
#include "Median.h"
#include "catalogue/BookModel.h"
#include "state/ModuleState.h"
#include "ui/main/BookTableView.h"
#include "ui/main/ClickArea.h"
#include "ui/main/Window1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double megabyte = 1e6;

// A field of /proc/self/status in MB, or -1.
double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::strtod(line.c_str() + prefix.size(), nullptr) * 1024.0 / megabyte;
        }
    }
    return -1;
}

// From here on VmHWM counts from the resident set as it is now.
void resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

struct Figures
{
    double ms = 0;
    double rss = 0;
    double peak = 0;
};

// One session in this process, on the list in the home folder; prints a line "op name ms rss peak" per
// operation.
int session(unsigned long long n, bool trim)
{
    // The parent chose the home folder and put the list in it.
    QStandardPaths::setTestModeEnabled(true);
    int argc = 1;
    char name[] = "session_memory";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    FakePlatform fake;
    resetModuleState();
    Window1::setQuitRequest([] {});
    if (trim) {
        malloc_trim(0);
    }

    std::unique_ptr<Window1> window;
    const auto step = [&](const char* what, const std::function<void()>& work) {
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        work();
        // What the operation left queued, the repaint among it.
        QCoreApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (trim) {
            malloc_trim(0);
        }
        std::printf("op %s %.1f %.1f %.1f %.1f %.1f\n", what, ms, statusMegabytes("VmRSS"),
                    statusMegabytes("VmHWM"), statusMegabytes("RssAnon"), statusMegabytes("RssFile"));
        std::fflush(stdout);
    };
    const auto child = [&](const char* objectName) {
        return window->findChild<QWidget*>(QString::fromLatin1(objectName));
    };
    const auto field = [&](const char* objectName) { return qobject_cast<QLineEdit*>(child(objectName)); };

    step("first-paint", [&] {
        window = std::make_unique<Window1>();
        window->show();
    });
    const int rows = window->model().rowCount();
    if (rows != int(n)) {
        std::fprintf(stderr, "the window holds %d books, not %llu\n", rows, n);
        return 1;
    }
    const char* headings[][3] = {{"TitleC", "sort-title-up", "sort-title-down"},
                                 {"AuthorC", "sort-author-up", "sort-author-down"},
                                 {"MediumC", "sort-medium-up", "sort-medium-down"},
                                 {"ReadC", "sort-read-up", "sort-read-down"}};
    for (const auto& heading : headings) {
        for (const bool down : {false, true}) {
            QWidget* area = child(heading[0]);
            step(heading[down ? 2 : 1], [&] {
                fake.shift = down;
                QTest::mouseClick(area, Qt::LeftButton);
                fake.shift = false;
            });
        }
    }
    const QString middleTitle = window->model().text(rows / 2, TitleColumn);
    field("SearchString")->setText(middleTitle);
    step("find", [&] { window->MyFind_Action(); });

    field("MyTitle")->setText(QStringLiteral("The Book Added Last"));
    field("MyAuthors")->setText(QStringLiteral("Newcomer, Ann"));
    field("MyMedium")->setText(QStringLiteral("Paperback"));
    step("add", [&] { window->AddRow_Action(); });

    BookTableView* table = window->LB1();
    const QModelIndex edited = window->model().index(rows / 3, TitleColumn);
    table->setCurrentIndex(edited);
    table->edit(edited);
    QCoreApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(edited));
    if (!editor) {
        std::fprintf(stderr, "no cell editor opened\n");
        return 1;
    }
    editor->setText(QStringLiteral("A Title Written In Place"));
    step("edit", [&] { QTest::keyClick(editor, Qt::Key_Return); });
    if (window->model().cell(rows / 3, TitleColumn) != "A Title Written In Place") {
        std::fprintf(stderr, "the edit did not reach the table\n");
        return 1;
    }

    auto* gist = qobject_cast<QCheckBox*>(child("MyGist"));
    step("gist-on", [&] { gist->click(); });
    step("gist-off", [&] { gist->click(); });

    table->selectRow(window->model().rowCount() / 2);
    QCoreApplication::processEvents();
    fake.confirmAnswer = true;
    step("remove", [&] { window->DeleteRow_Action(); });
    if (window->model().rowCount() != rows) {
        std::fprintf(stderr, "the table holds %d books after add and remove, not %d\n",
                     window->model().rowCount(), rows);
        return 1;
    }
    step("quit", [&] { window->close(); });
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool trim = std::find(args.begin(), args.end(), "--trim") != args.end();
    args.erase(std::remove(args.begin(), args.end(), "--trim"), args.end());
    if (args.size() == 2 && args[0] == "--child") {
        return session(std::strtoull(args[1].c_str(), nullptr, 10), trim);
    }
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: %s N [RUNS] [--trim]\n", argv[0]);
        return 2;
    }
    const unsigned long long n = std::strtoull(args[0].c_str(), nullptr, 10);
    const int runs = args.size() == 2 ? std::max(1, std::atoi(args[1].c_str())) : 3;

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary folder for the home folder\n");
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    const QString list = bookListPath();
    // Each run starts from the same list: the session before changed it.
    const QString original = home.filePath(QStringLiteral("catalogue.txt"));
    {
        QFile out(original);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(original));
            return 1;
        }
        makeCatalogue(n, [&](const std::string& chunk) { out.write(chunk.data(), qint64(chunk.size())); });
    }
    const double fileBytes = double(QFileInfo(original).size());

    std::vector<std::string> order;
    std::map<std::string, std::vector<Figures>> figures;
    for (int run = 1; run <= runs; ++run) {
        QDir().mkpath(QFileInfo(list).absolutePath());
        QFile::remove(list);
        if (!QFile::copy(original, list)) {
            std::fprintf(stderr, "cannot place the list in %s\n", qPrintable(list));
            return 1;
        }
        QProcess process;
        process.setProgram(QString::fromLocal8Bit(argv[0]));
        QStringList childArgs{QStringLiteral("--child"), QString::number(n)};
        if (trim) {
            childArgs << QStringLiteral("--trim");
        }
        process.setArguments(childArgs);
        // The offscreen platform's remarks about what it cannot do are not figures.
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start();
        if (!process.waitForFinished(1800000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", run);
            return 1;
        }
        std::printf("run %d:", run);
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            char what[64];
            Figures f;
            double anon = 0;
            double mapped = 0;
            if (std::sscanf(line.constData(), "op %63s %lf %lf %lf %lf %lf", what, &f.ms, &f.rss, &f.peak,
                            &anon, &mapped) == 6) {
                if (run == 1) {
                    order.emplace_back(what);
                }
                figures[what].push_back(f);
                std::printf(" %s %.0f ms %.0f/%.0f MB (heap %.0f, files %.0f);", what, f.ms, f.rss, f.peak,
                            anon, mapped);
            }
        }
        std::printf("\n");
    }
    const double limit = 2 * fileBytes / megabyte + 100;
    std::printf("\n%llu books, list file %.1f MB, limit 2 x file + 100 MB = %.1f MB; memory in MB of 10^6 "
                "bytes; medians of %d runs%s\n",
                n, fileBytes / megabyte, limit, runs, trim ? ", heap trimmed after each operation" : "");
    std::printf("%-18s %10s %12s %12s\n", "operation", "time ms", "resident MB", "peak MB");
    for (const std::string& what : order) {
        std::vector<double> ms, rss, peak;
        for (const Figures& f : figures[what]) {
            ms.push_back(f.ms);
            rss.push_back(f.rss);
            peak.push_back(f.peak);
        }
        const double p = median(peak);
        std::printf("%-18s %10.1f %12.1f %12.1f%s\n", what.c_str(), median(ms), median(rss), p,
                    p > limit ? "  over the limit" : "");
    }
    return 0;
}
