#include "interchange/CsvWriter.h"

#include "files/AtomicFile.h"

#include <QStringEncoder>

namespace {
constexpr QStringView headerRow = u"Title,Author(s),Medium,Read,Gist\r\n";

bool needsQuotes(QStringView field)
{
    if (field.isEmpty()) {
        return false;
    }
    if (field.front() == u' ' || field.back() == u' ') {
        return true;
    }
    for (const QChar c : field) {
        switch (c.unicode()) {
        case u',':
        case u';':
        case u'\t':
        case u'"':
        case u'\r':
        case u'\n':
            return true;
        default:
            break;
        }
    }
    return false;
}

// Stateless, so that a cell ending in a lone high surrogate is written as U+FFFD, as the list file has it.
QByteArray utf8(QStringView text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    return encoder(text);
}
} // namespace

void appendCsvField(QString& out, QStringView field)
{
    if (!needsQuotes(field)) {
        out.append(field);
        return;
    }
    out.append(u'"');
    qsizetype start = 0;
    for (qsizetype quote = field.indexOf(u'"'); quote >= 0; quote = field.indexOf(u'"', start)) {
        out.append(field.mid(start, quote + 1 - start));
        out.append(u'"');
        start = quote + 1;
    }
    out.append(field.mid(start));
    out.append(u'"');
}

void appendCsvRecord(QString& out, BookView book)
{
    appendCsvField(out, book.title);
    out.append(u',');
    appendCsvField(out, book.authors);
    out.append(u',');
    appendCsvField(out, book.medium);
    out.append(book.read ? u",1," : u",0,");
    appendCsvField(out, book.gist);
    out.append(u"\r\n");
}

QByteArray formatCsvCatalogue(const BookTable& books)
{
    QString text;
    text.append(headerRow);
    for (size_t i = 0; i < books.size(); ++i) {
        appendCsvRecord(text, books.book(i));
    }
    return QByteArray("\xEF\xBB\xBF") + utf8(text);
}

bool writeCsvFile(const QString& path, const BookTable& books, QString* error)
{
    AtomicFile file(path);
    bool written = file.open();
    // A block at a time: a large catalogue needs no second copy of itself as file text.
    constexpr qsizetype blockSize = 1 << 19;
    QString block;
    block.reserve(blockSize + (1 << 14));
    block.append(headerRow);
    written = written && file.write(QByteArray("\xEF\xBB\xBF"));
    for (size_t i = 0; i < books.size(); ++i) {
        if (!written) {
            break;
        }
        appendCsvRecord(block, books.book(i));
        if (block.size() >= blockSize) {
            written = file.write(utf8(block));
            block.resize(0);
        }
    }
    written = written && file.write(utf8(block)) && file.commit();
    if (!written && error) {
        *error = file.errorString();
    }
    return written;
}
