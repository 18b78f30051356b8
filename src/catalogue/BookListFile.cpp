#include "BookListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

Book readBookLine(QStringView line)
{
    QStringView fields[5];
    int count = 0;
    qsizetype start = 0;
    while (count < 5) {
        const qsizetype tab = line.indexOf(u'\t', start);
        if (tab < 0) {
            fields[count++] = line.mid(start);
            break;
        }
        fields[count++] = line.mid(start, tab - start);
        start = tab + 1;
    }
    Book book;
    book.title = fields[0].toString();
    book.authors = fields[1].toString();
    book.medium = fields[2].toString();
    book.setRead(fields[3] == u"1");
    book.gist = fields[4].toString();
    return book;
}

namespace {
void appendUtf8(QByteArray& out, const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    // Worst case three bytes per UTF-16 unit; encode straight into the buffer.
    const qsizetype at = out.size();
    out.resize(at + text.size() * 3);
    QStringEncoder encoder(QStringEncoder::Utf8);
    char* end = encoder.appendToBuffer(out.data() + at, text);
    out.resize(end - out.constData());
}
} // namespace

void appendBookLine(QByteArray& out, const Book& book)
{
    appendUtf8(out, book.title);
    out.append('\t');
    appendUtf8(out, book.authors);
    out.append('\t');
    appendUtf8(out, book.medium);
    out.append('\t');
    out.append(book.read ? '1' : '0');
    out.append('\t');
    appendUtf8(out, book.gist);
    out.append('\n');
}

QByteArray formatBookList(const std::vector<Book>& books)
{
    QByteArray out;
    qsizetype estimate = 0;
    for (const Book& b : books) {
        estimate += b.title.size() + b.authors.size() + b.medium.size() + b.gist.size() + 8;
    }
    out.reserve(estimate + estimate / 4);
    for (const Book& b : books) {
        appendBookLine(out, b);
    }
    return out;
}

QString decodeListText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless);
        return decoder(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(bytes);
}

std::vector<Book> parseBookList(QStringView text)
{
    std::vector<Book> books;
    const qsizetype n = text.size();
    const QChar* data = text.data();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != u'\n' && data[end] != u'\r') {
            ++end;
        }
        if (end > start) {
            books.push_back(readBookLine(text.mid(start, end - start)));
        }
        if (end < n && data[end] == u'\r' && end + 1 < n && data[end + 1] == u'\n') {
            ++end;
        }
        start = end + 1;
    }
    return books;
}

bool looksLikeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        return true;
    }
    return !bytes.contains('\0');
}

BookListRead readBookListFile(const QString& path, bool requireText)
{
    BookListRead result;
    QFile file(path);
    if (!QFileInfo(file).isFile()) {
        result.status = BookListRead::Missing;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = BookListRead::Unreadable;
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (requireText && !looksLikeText(bytes)) {
        result.status = BookListRead::NotText;
        return result;
    }
    result.books = parseBookList(decodeListText(bytes));
    result.status = BookListRead::Ok;
    return result;
}

bool writeBookListFile(const QString& path, const std::vector<Book>& books, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    const QByteArray bytes = formatBookList(books);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        file.cancelWriting();
        return false;
    }
    return true;
}
