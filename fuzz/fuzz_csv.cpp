// Any bytes as another program's export: the CSV reader and the mapping to books never fail; records
// written out again with the writer's quoting read back as the same fields, for every delimiter; books
// hold no TAB or line break and keep their read keys in step; the books written as CSV and read back are
// the same books.

#include "catalogue/TextDecoding.h"
#include "interchange/CsvReader.h"
#include "interchange/CsvWriter.h"
#include "interchange/ExportFile.h"

#include "FuzzText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using Records = std::vector<std::vector<QString>>;

std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

Records readRecords(std::string_view text, char delimiter)
{
    Records out;
    CsvReader reader(text, delimiter);
    std::vector<std::string_view> fields;
    while (reader.next(fields)) {
        std::vector<QString> record;
        for (const std::string_view f : fields) {
            record.push_back(decodeListLine(f));
        }
        out.push_back(std::move(record));
    }
    return out;
}

struct ExportRead
{
    bool ok = false;
    BookTable books;
};

ExportRead readExportBytes(const QByteArray& bytes)
{
    const ImportProbe probe = probeImportBytes(bytes);
    ExportRead read;
    read.ok = probe.status == ImportProbe::Ok &&
              (probe.guess.kind == ImportGuess::Export || probe.guess.kind == ImportGuess::ExportOrList);
    if (read.ok) {
        read.books = readExportBooks(view(probe.text), probe.guess.layout);
    }
    return read;
}

QString writeRecords(const Records& records, char delimiter)
{
    QString out;
    for (const std::vector<QString>& record : records) {
        for (size_t i = 0; i < record.size(); ++i) {
            if (i > 0) {
                out.append(QLatin1Char(delimiter));
            }
            appendCsvField(out, record[i]);
        }
        out.append(u"\r\n");
    }
    return out;
}

bool oneLine(const QString& text)
{
    return !text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r');
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray text = importText(bytes);
    for (const char delimiter : {',', ';', '\t'}) {
        const Records records = readRecords(view(text), delimiter);
        const QByteArray written = writeRecords(records, delimiter).toUtf8();
        if (readRecords(view(written), delimiter) != records) {
            fail("records written out read back differently");
        }
    }

    ExportRead read = readExportBytes(bytes);
    if (!read.ok && !read.books.empty()) {
        fail("books from a file that was not read");
    }
    if (read.ok) {
        // Read in segments of a few bytes on several threads, wherever their ends fall, the same books.
        const ImportProbe probe = probeImportBytes(bytes);
        const size_t segment = 1 + size % 13;
        if (!(readExportBooks(view(probe.text), probe.guess.layout, {segment, 3}) == read.books)) {
            fail("books read in segments differ from those read in one piece");
        }
        if (countExportBooks(view(probe.text), probe.guess.layout, {segment, 3}) != read.books.size()) {
            fail("the books counted are not the books read");
        }
    }
    std::vector<Book> books = read.books.toBooks();
    for (Book& b : books) {
        if (b.readKey != (b.read ? u"1" : u"0")) {
            fail("read key out of step with the read flag");
        }
        if (!oneLine(b.title) || !oneLine(b.authors) || !oneLine(b.medium) || !oneLine(b.gist)) {
            fail("a cell holds a TAB or a line break");
        }
        b.title = savable(b.title);
        b.authors = savable(b.authors);
        b.medium = savable(b.medium);
        b.gist = savable(b.gist);
    }
    const BookTable saved(books);
    const ExportRead again = readExportBytes(formatCsvCatalogue(saved));
    if (!again.ok || !(again.books == saved)) {
        fail("the books written as CSV read back differently");
    }
    return 0;
}
