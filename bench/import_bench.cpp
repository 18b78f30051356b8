// import_bench: File / Open of other programs' exports at 10,000, 100,000 and 1,000,000 books, against
// the load of a list file of the same books, on the offscreen platform.
//
// - ListLoad: readBookListFile of the list, into the table, painted: what the import is measured against.
// - ImportOwnCsv: the same books as the CSV that Save As writes: the file looked at and read
//   (probeImportHead), its records made books (readExportFile), into the table, painted. What the window
//   does once its import dialog is answered; the dialog's own work is DialogOpenGoodreads.
// - ImportGoodreads: the same books in Goodreads' 24 columns (ISBNs as ="..." formulas, the gist as My
//   Review with <br/> in every tenth), read the same way.
// - DialogOpenGoodreads: from File / Open's pick until the import dialog stands painted: the probe, the
//   dialog built (the book count, the preview), shown and painted; closed again untimed.

#include "BenchSupport.h"
#include "catalogue/BookListFile.h"
#include "interchange/CsvWriter.h"
#include "interchange/ExportFile.h"
#include "ui/import/ImportDialog.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

QString ownCsv(unsigned long long n)
{
    const QString path = catalogues().scratchPath(QStringLiteral("own-%1.csv").arg(n));
    if (!QFile::exists(path)) {
        writeCsvFile(path, catalogues().books(n));
    }
    return path;
}

QString goodreadsCsv(unsigned long long n)
{
    const QString path = catalogues().scratchPath(QStringLiteral("goodreads-%1.csv").arg(n));
    if (QFile::exists(path)) {
        return path;
    }
    const BookTable& books = catalogues().books(n);
    QString text = QStringLiteral(
        "Book Id,Title,Author,Author l-f,Additional Authors,ISBN,ISBN13,My Rating,Average Rating,Publisher,"
        "Binding,Number of Pages,Year Published,Original Publication Year,Date Read,Date Added,Bookshelves,"
        "Bookshelves with positions,Exclusive Shelf,My Review,Spoiler,Private Notes,Read Count,Owned "
        "Copies\n");
    for (size_t i = 0; i < books.size(); ++i) {
        const Book b = books.book(i);
        const QString review = i % 10 == 0 ? b.gist + QStringLiteral("<br/><br/>Again.") : b.gist;
        const QString number = QString::number(qulonglong(i));
        text += number + u',';
        appendCsvField(text, b.title);
        text += u',';
        appendCsvField(text, b.authors);
        text += u',';
        appendCsvField(text, b.authors);
        text += QStringLiteral(",,=\"%1\",=\"978%1\",4,3.9,Penguin,").arg(number);
        appendCsvField(text, b.medium);
        text += b.read ? QStringLiteral(",300,2001,1900,,2020/01/01,,,read,")
                       : QStringLiteral(",300,2001,1900,,2020/01/01,,,to-read,");
        appendCsvField(text, review);
        text += QStringLiteral(",,,0,1\n");
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
    }
    return path;
}

void ListLoad(benchmark::State& state)
{
    const auto n = static_cast<unsigned long long>(state.range(0));
    const QString path = catalogues().path(n);
    BenchTable table;
    for (auto _ : state) {
        table.model.clear();
        table.model.setBooks(readBookListFile(path, false).books);
        table.paint();
    }
}

void importFile(benchmark::State& state, const QString& path)
{
    const auto n = static_cast<unsigned long long>(state.range(0));
    BenchTable table;
    for (auto _ : state) {
        table.model.clear();
        const ImportProbe probe = probeImportHead(path);
        table.model.setBooks(readExportFile(path, probe.guess.layout).books);
        table.paint();
    }
    if (table.model.rowCount() != static_cast<int>(n)) {
        state.SkipWithError("the export did not load whole");
    }
}

void ImportOwnCsv(benchmark::State& state)
{
    importFile(state, ownCsv(static_cast<unsigned long long>(state.range(0))));
}

void ImportGoodreads(benchmark::State& state)
{
    importFile(state, goodreadsCsv(static_cast<unsigned long long>(state.range(0))));
}

void DialogOpenGoodreads(benchmark::State& state)
{
    const QString path = goodreadsCsv(static_cast<unsigned long long>(state.range(0)));
    for (auto _ : state) {
        const ImportProbe probe = probeImportFile(path);
        ImportDialog dialog(path, view(probe.text), probe.guess.layout, false);
        dialog.show();
        dialog.repaint();
        QApplication::processEvents();
        state.PauseTiming();
        dialog.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        for (const long long n : benchSizes()) {
            heavy(benchmark::RegisterBenchmark("ListLoad", ListLoad), n);
            heavy(benchmark::RegisterBenchmark("ImportOwnCsv", ImportOwnCsv), n);
            heavy(benchmark::RegisterBenchmark("ImportGoodreads", ImportGoodreads), n);
            heavy(benchmark::RegisterBenchmark("DialogOpenGoodreads", DialogOpenGoodreads), n);
        }
    });
}
