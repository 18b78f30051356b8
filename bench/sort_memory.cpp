// sort_memory N [SORTS]: the resident memory of the catalogue through a run of heading sorts. Makes a list
// of N books (as make_catalogue does) in a temporary folder, loads it into the table, then sorts SORTS
// times (default 7), each heading in turn, ascending and descending by turns, printing the resident set
// (VmRSS) after the load and after each sort, and the peak (VmHWM) at the end, in MiB.

#include "CatalogueMaker.h"
#include "catalogue/BookListFile.h"
#include "catalogue/BookModel.h"
#include "catalogue/ColumnSort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {
// A field of /proc/self/status in MiB, or -1.
double statusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
        }
    }
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s N [SORTS]\n", argv[0]);
        return 2;
    }
    const unsigned long long n = std::strtoull(argv[1], nullptr, 10);
    const int sorts = argc == 3 ? std::atoi(argv[2]) : 7;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        makeCatalogue(
            n, [&](const std::string& chunk) { out.write(chunk.data(), static_cast<qint64>(chunk.size())); });
    }
    BookModel model;
    model.setBooks(readBookListFile(path, false).books);
    std::printf("after load: %.1f MiB\n", statusMiB("VmRSS"));
    const SortHeading headings[] = {SortHeading::Title, SortHeading::Author, SortHeading::Medium,
                                    SortHeading::Read};
    for (int i = 0; i < sorts; ++i) {
        const SortHeading heading = headings[i % 4];
        const int direction = (i / 4) % 2 == 0 ? Ascending : Descending;
        QElapsedTimer timer;
        timer.start();
        model.sortRows(heading, direction);
        std::printf("after sort %d: %.1f MiB (%lld ms)\n", i + 1, statusMiB("VmRSS"),
                    static_cast<long long>(timer.elapsed()));
    }
    std::printf("peak: %.1f MiB\n", statusMiB("VmHWM"));
    return 0;
}
