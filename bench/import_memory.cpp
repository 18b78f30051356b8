// import_memory MODE FILE: the peak resident memory (VmHWM) of one read, in a process of its own.
// - list FILE: the list file read into a table, as the program loads it;
// - csv FILE: the export looked at and read into a table, as File / Open imports it once its dialog is
//   answered;
// - write-csv LIST CSV: the books of the list written as the CSV that Save As writes (untimed set-up).

#include "catalogue/BookListFile.h"
#include "interchange/CsvWriter.h"
#include "interchange/ExportFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstring>

namespace {
long kibibytesOf(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').front().toLong();
        }
    }
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s list|csv FILE, or write-csv LIST CSV\n", argv[0]);
        return 2;
    }
    const QByteArray mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == "write-csv" && argc == 4) {
        return writeCsvFile(QString::fromLocal8Bit(argv[3]), readBookListFile(path, false).books) ? 0 : 1;
    }
    const long before = kibibytesOf("VmHWM:");
    QElapsedTimer timer;
    timer.start();
    size_t books = 0;
    if (mode == "list") {
        books = readBookListFile(path, false).books.size();
    } else if (mode == "csv") {
        books = readExportFile(path, probeImportHead(path).guess.layout).books.size();
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.constData());
        return 2;
    }
    std::printf("%s books=%zu ms=%lld peak_MB=%.1f start_MB=%.1f\n", mode.constData(), books,
                static_cast<long long>(timer.elapsed()), double(kibibytesOf("VmHWM:")) / 1024.0,
                double(before) / 1024.0);
    return 0;
}
