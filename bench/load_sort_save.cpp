// load_sort_save IN OUT: what the program does for a sort by Author(s) between two runs: loads the list
// file IN into the table, sorts it by Author(s) then Title, and saves the table to OUT.

#include "catalogue/BookListFile.h"
#include "catalogue/BookModel.h"
#include "catalogue/ColumnSort.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
        return 2;
    }
    BookListRead read = readBookListFile(QString::fromLocal8Bit(argv[1]), false);
    if (read.status != BookListRead::Ok) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    // Left to the end of the process, as a command-line tool leaves its memory: freeing a million rows
    // one by one is no part of loading, sorting and saving them.
    auto* model = new BookModel;
    model->setBooks(std::move(read.books));
    model->sortRows(SortHeading::Author, Ascending);
    QString error;
    if (!writeBookListFile(QString::fromLocal8Bit(argv[2]), model->books(), &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(error));
        return 1;
    }
    return 0;
}
