// The main window's commands on a catalogue of n books, with the real window on the offscreen
// platform, every message box answered by the fake platform, and the time until the window has been
// drawn again included.

#include "BenchSupport.h"
#include "FakePlatform.h"
#include "catalogue/BookModel.h"
#include "interchange/CsvWriter.h"
#include "state/ModuleState.h"
#include "ui/main/BookTableView.h"
#include "ui/main/Window1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

FakePlatform& fake()
{
    static FakePlatform platform;
    return platform;
}

// A window opened on the generated list of n books, as at start-up.
class OpenWindow
{
public:
    explicit OpenWindow(unsigned long long n)
    {
        fake();
        resetModuleState();
        Window1::setQuitRequest([] {});
        const QString list = bookListPath();
        QFile::remove(list);
        if (!QFile::copy(catalogues().path(n), list)) {
            qFatal("cannot place the book list in %s", qPrintable(list));
        }
        m_window = std::make_unique<Window1>();
        m_window->show();
        settle();
    }

    Window1& operator*() const { return *m_window; }
    Window1* operator->() const { return m_window.get(); }
    QLineEdit* field(const char* name) const
    {
        return m_window->findChild<QLineEdit*>(QString::fromLatin1(name));
    }

    // Runs what the command left queued, the window's repaint among it.
    static void settle() { QCoreApplication::processEvents(); }

private:
    std::unique_ptr<Window1> m_window;
};

void checkRows(benchmark::State& state, const OpenWindow& w, long long expected)
{
    if (w->model().rowCount() != expected) {
        state.SkipWithError("the table does not hold the books it should");
    }
}

void WindowLoadList(benchmark::State& state)
{
    OpenWindow w(static_cast<unsigned long long>(state.range(0)));
    for (auto _ : state) {
        w->LoadList();
        OpenWindow::settle();
    }
    checkRows(state, w, state.range(0));
}

void WindowSaveList(benchmark::State& state)
{
    OpenWindow w(static_cast<unsigned long long>(state.range(0)));
    for (auto _ : state) {
        if (!w->SaveList()) {
            state.SkipWithError("the list was not saved");
        }
        OpenWindow::settle();
    }
}

void WindowSortAuthor(benchmark::State& state)
{
    OpenWindow w(static_cast<unsigned long long>(state.range(0)));
    fake().shift = false;
    for (auto _ : state) {
        w->headingClicked(SortHeading::Author);
        OpenWindow::settle();
    }
}

void WindowSortReadDescending(benchmark::State& state)
{
    OpenWindow w(static_cast<unsigned long long>(state.range(0)));
    for (auto _ : state) {
        fake().shift = true;
        w->headingClicked(SortHeading::Read);
        fake().shift = false;
        OpenWindow::settle();
    }
}

// Find with a text that no book holds: save, reload and a scan of every row.
void WindowFind(benchmark::State& state)
{
    OpenWindow w(static_cast<unsigned long long>(state.range(0)));
    w.field("SearchString")->setText(QStringLiteral("zqxjv"));
    for (auto _ : state) {
        w->MyFind_Action();
        OpenWindow::settle();
    }
    checkRows(state, w, state.range(0));
}

// The same after a click on the Title heading, as a user searches a sorted table: the rows no longer stand
// in the order in which their texts lie in memory.
void WindowFindSorted(benchmark::State& state)
{
    OpenWindow w(static_cast<unsigned long long>(state.range(0)));
    fake().shift = false;
    w->headingClicked(SortHeading::Title);
    OpenWindow::settle();
    w.field("SearchString")->setText(QStringLiteral("zqxjv"));
    for (auto _ : state) {
        w->MyFind_Action();
        OpenWindow::settle();
    }
    checkRows(state, w, state.range(0));
}

void WindowAdd(benchmark::State& state)
{
    OpenWindow w(static_cast<unsigned long long>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        w.field("MyTitle")->setText(QStringLiteral("The Book Added Last"));
        w.field("MyAuthors")->setText(QStringLiteral("Newcomer, Ann"));
        w.field("MyMedium")->setText(QStringLiteral("Paperback"));
        state.ResumeTiming();
        w->AddRow_Action();
        OpenWindow::settle();
    }
    checkRows(state, w, state.range(0) + static_cast<long long>(state.iterations()));
}

// Remove of a book in mid-list after OK in the confirmation box: remove, save and reload.
void WindowRemove(benchmark::State& state)
{
    OpenWindow w(static_cast<unsigned long long>(state.range(0)));
    fake().confirmAnswer = true;
    fake().shift = false;
    for (auto _ : state) {
        state.PauseTiming();
        w->LB1()->selectRow(w->model().rowCount() / 2);
        OpenWindow::settle();
        state.ResumeTiming();
        w->DeleteRow_Action();
        OpenWindow::settle();
    }
    checkRows(state, w, state.range(0) - static_cast<long long>(state.iterations()));
}

// File / Open of a file of the same books answered with Replace Catalogue: the file looked at and read,
// the old catalogue kept as the previous list, the books saved as the list, the window drawn again.
void openReplacing(benchmark::State& state, const QString& path)
{
    OpenWindow w(static_cast<unsigned long long>(state.range(0)));
    fake().openAnswer = path;
    fake().importAnswer = Platform::ImportChoice::Replace;
    for (auto _ : state) {
        w->_FileOpen_Action();
        OpenWindow::settle();
    }
    fake().openAnswer.clear();
    fake().importAnswer = Platform::ImportChoice::Cancel;
    checkRows(state, w, state.range(0));
}

// The list file of the books, opened as a list: the yardstick of WindowImportCsv.
void WindowOpenList(benchmark::State& state)
{
    const auto n = static_cast<unsigned long long>(state.range(0));
    const QString path = catalogues().scratchPath(QStringLiteral("open-%1.txt").arg(n));
    if (!QFile::exists(path) && !QFile::copy(catalogues().path(n), path)) {
        state.SkipWithError("the list was not copied");
        return;
    }
    openReplacing(state, path);
}

// The CSV that Save As writes of the books, imported (the dialog answered at once).
void WindowImportCsv(benchmark::State& state)
{
    const auto n = static_cast<unsigned long long>(state.range(0));
    const QString path = catalogues().scratchPath(QStringLiteral("window-import-%1.csv").arg(n));
    if (!QFile::exists(path) && !writeCsvFile(path, catalogues().books(n))) {
        state.SkipWithError("the CSV was not written");
        return;
    }
    openReplacing(state, path);
}

} // namespace

void registerWindowBenchmarks()
{
    for (const long long n : benchSizes()) {
        heavy(benchmark::RegisterBenchmark("WindowLoadList", WindowLoadList), n);
        heavy(benchmark::RegisterBenchmark("WindowSaveList", WindowSaveList), n);
        heavy(benchmark::RegisterBenchmark("WindowSortAuthor", WindowSortAuthor), n);
        heavy(benchmark::RegisterBenchmark("WindowSortReadDescending", WindowSortReadDescending), n);
        heavy(benchmark::RegisterBenchmark("WindowFind", WindowFind), n);
        heavy(benchmark::RegisterBenchmark("WindowFindSorted", WindowFindSorted), n);
        heavy(benchmark::RegisterBenchmark("WindowAdd", WindowAdd), n);
        heavy(benchmark::RegisterBenchmark("WindowRemove", WindowRemove), n);
        heavy(benchmark::RegisterBenchmark("WindowOpenList", WindowOpenList), n);
        heavy(benchmark::RegisterBenchmark("WindowImportCsv", WindowImportCsv), n);
    }
}
