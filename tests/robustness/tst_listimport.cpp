// Files of every kind a person may pick in File / Open, each read as a book list, written back and read
// again: text in any of the accepted encodings and line ends keeps its books, and a file that is not
// text is refused without books.

#include "catalogue/BookListFile.h"
#include "catalogue/ListLineCodec.h"
#include "support/TestBooks.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(BookListRead::Status)

namespace {

// Five books that need more than Latin-1, as lines without their line ends.
const QStringList sampleLines = {
    u"Der Zauberberg\tThomas Mann\tHardcover\t1\tSieben Jahre in Davos"_qs,
    u"Les Misérables\tVictor Hugo\tPaperback\t0\tJean Valjean, Cosette"_qs,
    u"東京物語\t\tE-book\t1\t"_qs,
    u"Ἰλιάς 📜\tὍμηρος\tScroll\t 1\tΜῆνιν ἄειδε θεὰ"_qs,
    u"Untitled"_qs,
};

std::vector<Book> sampleBooks()
{
    return {
        makeBook(u"Der Zauberberg"_qs, u"Thomas Mann"_qs, u"Hardcover"_qs, true, u"Sieben Jahre in Davos"_qs),
        makeBook(u"Les Misérables"_qs, u"Victor Hugo"_qs, u"Paperback"_qs, false,
                 u"Jean Valjean, Cosette"_qs),
        makeBook(u"東京物語"_qs, QString(), u"E-book"_qs, true, QString()),
        makeBook(u"Ἰλιάς 📜"_qs, u"Ὅμηρος"_qs, u"Scroll"_qs, false, u"Μῆνιν ἄειδε θεὰ"_qs),
        makeBook(u"Untitled"_qs, QString(), QString(), false, QString()),
    };
}

// How the sample is written back: UTF-8, LF after every line, five fields each.
const QByteArray sampleWritten = "Der Zauberberg\tThomas Mann\tHardcover\t1\tSieben Jahre in Davos\n"
                                 "Les Mis\xC3\xA9rables\tVictor Hugo\tPaperback\t0\tJean Valjean, Cosette\n"
                                 "\xE6\x9D\xB1\xE4\xBA\xAC\xE7\x89\xA9\xE8\xAA\x9E\t\tE-book\t1\t\n"
                                 "\xE1\xBC\xB8\xCE\xBB\xCE\xB9\xCE\xAC\xCF\x82 \xF0\x9F\x93\x9C\t"
                                 "\xE1\xBD\x8D\xCE\xBC\xCE\xB7\xCF\x81\xCE\xBF\xCF\x82\tScroll\t0\t"
                                 "\xCE\x9C\xE1\xBF\x86\xCE\xBD\xCE\xB9\xCE\xBD \xE1\xBC\x84\xCE\xB5\xCE\xB9"
                                 "\xCE\xB4\xCE\xB5 \xCE\xB8\xCE\xB5\xE1\xBD\xB0\n"
                                 "Untitled\t\t\t0\t\n";

QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool withBom)
{
    QStringEncoder encoder(encoding,
                           withBom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(QB_FIXTURES_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing fixture %s", name);
    }
    return file.readAll();
}

// Compares field by field, so that a failure names the book and the field.
void compareBooks(const BookTable& actual, const std::vector<Book>& expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const Book a = actual.book(i);
        const Book& e = expected[i];
        const QByteArray where = "book " + QByteArray::number(qulonglong(i));
        QVERIFY2(a.title == e.title, where + " title: " + a.title.left(80).toUtf8());
        QVERIFY2(a.authors == e.authors, where + " authors: " + a.authors.left(80).toUtf8());
        QVERIFY2(a.medium == e.medium, where + " medium: " + a.medium.left(80).toUtf8());
        QVERIFY2(a.read == e.read, where + " read flag");
        QVERIFY2(a.readKey == e.readKey, where + " read key: " + a.readKey.toUtf8());
        QVERIFY2(a.gist == e.gist, where + " gist: " + a.gist.left(80).toUtf8());
    }
}

} // namespace

class tst_ListImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void textRoundTrip_data();
    void textRoundTrip();
    void notText_data();
    void notText();
    void largeFiles_data();
    void largeFiles();
    void blockBoundary_data();
    void blockBoundary();
    void notARegularFile();

private:
    // Imports bytes, writes the books back as the list file, and reads that again.
    void roundTrip(const QByteArray& input, const std::vector<Book>& expected, const QByteArray& written);

    QTemporaryDir m_dir;
};

void tst_ListImport::roundTrip(const QByteArray& input, const std::vector<Book>& expected,
                               const QByteArray& written)
{
    const QString importPath = m_dir.filePath(QStringLiteral("picked.txt"));
    const QString listPath = m_dir.filePath(QStringLiteral("quirebooklist.txt"));
    QVERIFY(writeBytes(importPath, input));

    const BookListRead imported = readBookListFile(importPath, true);
    QCOMPARE(imported.status, BookListRead::Ok);
    compareBooks(imported.books, expected);
    if (QTest::currentTestFailed()) {
        return;
    }

    QString error;
    QVERIFY2(writeBookListFile(listPath, imported.books, &error), qPrintable(error));
    const QByteArray onDisk = readBytes(listPath);
    if (onDisk != written) {
        const qsizetype n = std::min(onDisk.size(), written.size());
        qsizetype at = 0;
        while (at < n && onDisk.at(at) == written.at(at)) {
            ++at;
        }
        QFAIL(qPrintable(QStringLiteral("written file differs from byte %1 (%2 bytes, expected %3): %4")
                             .arg(at)
                             .arg(onDisk.size())
                             .arg(written.size())
                             .arg(QString::fromLatin1(onDisk.mid(at, 40).toPercentEncoding()))));
    }

    // The written list is itself a file that can be picked again.
    const BookListRead reread = readBookListFile(listPath, true);
    QCOMPARE(reread.status, BookListRead::Ok);
    compareBooks(reread.books, expected);
}

void tst_ListImport::textRoundTrip_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<std::vector<Book>>("expected");
    QTest::addColumn<QByteArray>("written");

    const struct
    {
        const char* name;
        QStringConverter::Encoding encoding;
        bool bom;
    } encodings[] = {
        {"UTF-8", QStringConverter::Utf8, false},
        {"UTF-8 with BOM", QStringConverter::Utf8, true},
        {"UTF-16 LE with BOM", QStringConverter::Utf16LE, true},
        {"UTF-16 BE with BOM", QStringConverter::Utf16BE, true},
    };
    const struct
    {
        const char* name;
        const char* end;
    } lineEnds[] = {{"LF", "\n"}, {"CRLF", "\r\n"}, {"CR", "\r"}};

    for (const auto& enc : encodings) {
        for (const auto& le : lineEnds) {
            const QString text = sampleLines.join(QLatin1String(le.end)) + QLatin1String(le.end);
            QTest::addRow("%s, %s", enc.name, le.name)
                << encoded(text, enc.encoding, enc.bom) << sampleBooks() << sampleWritten;
        }
        QTest::addRow("%s, no line end after the last line", enc.name)
            << encoded(sampleLines.join(u'\n'), enc.encoding, enc.bom) << sampleBooks() << sampleWritten;
        QTest::addRow("%s, mixed line ends and blank lines", enc.name)
            << encoded(sampleLines.at(0) + u"\r\n\r\n"_qs + sampleLines.at(1) + u"\n\n\n"_qs +
                           sampleLines.at(2) + u"\r\r"_qs + sampleLines.at(3) + u"\n\r"_qs +
                           sampleLines.at(4) + u"\r\n"_qs,
                       enc.encoding, enc.bom)
            << sampleBooks() << sampleWritten;
    }

    const std::vector<Book> latin1Books = {
        makeBook(u"Les Misérables"_qs, u"Victor Hugo"_qs, u"Poche"_qs, true, u"Ça, c'est ça"_qs),
        makeBook(u"Ærø"_qs, u"Niels Ørsted"_qs, QString(), false, u"½ × ¼ ÷ §"_qs),
    };
    const QByteArray latin1Written =
        "Les Mis\xC3\xA9rables\tVictor Hugo\tPoche\t1\t\xC3\x87"
        "a, c'est \xC3\xA7"
        "a\n"
        "\xC3\x86r\xC3\xB8\tNiels \xC3\x98rsted\t\t0\t\xC2\xBD \xC3\x97 \xC2\xBC "
        "\xC3\xB7 \xC2\xA7\n";
    QTest::newRow("Latin-1, LF") << QByteArray("Les Mis\xE9rables\tVictor Hugo\tPoche\t1\t\xC7"
                                               "a, c'est \xE7"
                                               "a\n"
                                               "\xC6r\xF8\tNiels \xD8rsted\t\t0\t\xBD \xD7 \xBC \xF7 \xA7\n")
                                 << latin1Books << latin1Written;
    QTest::newRow("Latin-1, CRLF") << QByteArray(
                                          "Les Mis\xE9rables\tVictor Hugo\tPoche\t1\t\xC7"
                                          "a, c'est \xE7"
                                          "a\r\n"
                                          "\xC6r\xF8\tNiels \xD8rsted\t\t0\t\xBD \xD7 \xBC \xF7 \xA7\r\n")
                                   << latin1Books << latin1Written;
    // One line that is not UTF-8 among UTF-8 ones: only that line is 8-bit text, and as Windows-1252.
    const std::vector<Book> mixedBooks = {
        makeBook(u"Étude"_qs, u"Chopin"_qs, QString(), false, QString()),
        makeBook(u"café “noir”"_qs, u"Dupré"_qs, QString(), true, u"5 €"_qs),
        makeBook(u"Ærø"_qs, QString(), QString(), false, QString()),
    };
    const QByteArray mixedWritten =
        "\xC3\x89tude\tChopin\t\t0\t\n"
        "caf\xC3\xA9 \xE2\x80\x9Cnoir\xE2\x80\x9D\tDupr\xC3\xA9\t\t1\t5 \xE2\x82\xAC\n"
        "\xC3\x86r\xC3\xB8\t\t\t0\t\n";
    const QByteArray mixed = "\xC3\x89tude\tChopin\t\t0\t\n"
                             "caf\xE9 \x93noir\x94\tDupr\xE9\t\t1\t5 \x80\n"
                             "\xC3\x86r\xC3\xB8\t\t\t0\t\n";
    QTest::newRow("UTF-8 with one Windows-1252 line") << mixed << mixedBooks << mixedWritten;
    QTest::newRow("UTF-8 with a byte-order mark and one Windows-1252 line")
        << QByteArray("\xEF\xBB\xBF") + mixed << mixedBooks << mixedWritten;
    QTest::newRow("empty file") << QByteArray() << std::vector<Book>{} << QByteArray();
    QTest::newRow("only a byte-order mark")
        << QByteArray("\xEF\xBB\xBF") << std::vector<Book>{} << QByteArray();
    QTest::newRow("only line ends") << QByteArray("\r\n\n\r") << std::vector<Book>{} << QByteArray();
    QTest::newRow("seven fields") << QByteArray("T\tA\tM\t1\tG\textra\tmore\n")
                                  << std::vector<Book>{makeBook(u"T"_qs, u"A"_qs, u"M"_qs, true, u"G"_qs)}
                                  << QByteArray("T\tA\tM\t1\tG\n");
    QTest::newRow("all fields empty")
        << QByteArray("\t\t\t\t\n")
        << std::vector<Book>{makeBook(QString(), QString(), QString(), false, QString())}
        << QByteArray("\t\t\t0\t\n");
}

void tst_ListImport::textRoundTrip()
{
    QFETCH(QByteArray, input);
    QFETCH(std::vector<Book>, expected);
    QFETCH(QByteArray, written);
    roundTrip(input, expected, written);
}

void tst_ListImport::notText_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("requireText");
    QTest::addColumn<BookListRead::Status>("status");

    QTest::newRow("PNG picture") << fixture("cover.png") << true << BookListRead::NotText;
    QTest::newRow("PDF document") << fixture("booklist.pdf") << true << BookListRead::NotText;
    QTest::newRow("program") << QByteArray(
                                    "\x7F"
                                    "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x3E\x00",
                                    20)
                             << true << BookListRead::NotText;
    // A few NULs are a flaw in a text file, not data: they read as blanks.
    QTest::newRow("one NUL among text lines")
        << QByteArray("Emma\tJane Austen\tPaperback\t1\t\nPersuasion\tJane\0 Austen\tPaperback\t0\t\n", 64)
        << true << BookListRead::Ok;
    QTest::newRow("NUL after the first mebibyte")
        << QByteArray((1 << 20) + 5, 'x') + QByteArray("\tA\t\t1\t\0\n", 8) << true << BookListRead::Ok;
    QTest::newRow("own list file with a NUL")
        << QByteArray("Emma\tJane Austen\tPaperback\t1\t\nPersuasion\tJane\0 Austen\tPaperback\t0\t\n", 64)
        << false << BookListRead::Ok;
}

void tst_ListImport::notText()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, requireText);
    QFETCH(BookListRead::Status, status);

    const QString path = m_dir.filePath(QStringLiteral("picked.bin"));
    QVERIFY(writeBytes(path, input));
    const BookListRead read = readBookListFile(path, requireText);
    QCOMPARE(read.status, status);
    if (status == BookListRead::NotText) {
        QVERIFY(read.books.empty());
        return;
    }
    QByteArray blanked = input;
    blanked.replace('\0', ' ');
    QCOMPARE(read.books.toBooks(), parseBookList(decodeListText(blanked)));
}

void tst_ListImport::largeFiles_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<std::vector<Book>>("expected");

    {
        // One line of ten megabytes: a title and a gist of five megabytes each, with characters of two,
        // three and four bytes, so that no buffer boundary falls on a whole character by luck.
        QString title;
        while (title.size() < 5 * 1024 * 1024 / 2) { // two bytes a unit on average
            title += u"aé€𝄞"_qs;
        }
        const QString gist = title;
        std::vector<Book> books = {makeBook(title, u"Anon"_qs, u"Scroll"_qs, true, gist),
                                   makeBook(u"After"_qs, QString(), QString(), false, QString())};
        QByteArray input = title.toUtf8() + "\tAnon\tScroll\t1\t" + gist.toUtf8() + "\nAfter\t\t\t0\t\n";
        QTest::newRow("10 MB line") << input << books;
    }
    {
        constexpr int count = 1000000;
        std::vector<Book> books;
        books.reserve(count);
        QByteArray input;
        for (int i = 0; i < count; ++i) {
            const QByteArray n = QByteArray::number(i);
            const bool read = i % 3 == 0;
            input += "Band " + n + "\tAutor " + n + "\tE-book\t" + (read ? "1" : "0") + "\t" +
                     (i % 2 ? n : "") + "\n";
            books.push_back(makeBook(u"Band "_qs + QString::fromLatin1(n),
                                     u"Autor "_qs + QString::fromLatin1(n), u"E-book"_qs, read,
                                     i % 2 ? QString::fromLatin1(n) : QString()));
        }
        QTest::newRow("a million lines") << input << books;
    }
}

void tst_ListImport::largeFiles()
{
    QFETCH(QByteArray, input);
    QFETCH(std::vector<Book>, expected);
    // These files are already in the written form, so they come back byte for byte.
    roundTrip(input, expected, input);
}

// The reader takes large files a mebibyte at a time; each row puts something awkward across the end of
// the first mebibyte, behind one long line of filler.
void tst_ListImport::blockBoundary_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<std::vector<Book>>("expected");
    QTest::addColumn<QByteArray>("written");

    constexpr qsizetype block = 1 << 20;
    // A filler line that ends `before` bytes short of the boundary.
    const auto filler = [](qsizetype before) { return QByteArray(block - before - 1, 'x') + '\n'; };
    const auto fillerBook = [](qsizetype before) {
        return makeBook(QString(block - before - 1, u'x'), QString(), QString(), false, QString());
    };
    const auto fillerWritten = [](qsizetype before) {
        return QByteArray(block - before - 1, 'x') + "\t\t\t0\t\n";
    };

    // "Emma\tAusten\t\t1\t" is 15 bytes: its CR is the last byte of the first block, its LF the first of
    // the second.
    QTest::newRow("CR LF split")
        << filler(16) + "Emma\tAusten\t\t1\t\r\nPersuasion\t\t\t0\t\r\n"
        << std::vector<Book>{fillerBook(16), makeBook(u"Emma"_qs, u"Austen"_qs, QString(), true, QString()),
                             makeBook(u"Persuasion"_qs, QString(), QString(), false, QString())}
        << fillerWritten(16) + "Emma\tAusten\t\t1\t\nPersuasion\t\t\t0\t\n";
    // The four bytes of U+1D11E, two on each side.
    QTest::newRow("character split") << filler(4) + "a\xF0\x9D\x84\x9E\tb\n"
                                     << std::vector<Book>{fillerBook(4),
                                                          makeBook(u"a𝄞"_qs, u"b"_qs, QString(), false,
                                                                   QString())}
                                     << fillerWritten(4) + "a\xF0\x9D\x84\x9E\tb\t\t0\t\n";
    // A byte that is not UTF-8 only after the first block: that line alone is 8-bit text; the UTF-8 lines
    // before and after it stay UTF-8.
    QTest::newRow("8-bit line after the first block")
        << filler(10) + "Caf\xC3\xA9\n" + QByteArray(block, 'y') +
               "\nMis\xE9rables \x93\x80\x94\n\xC3\x89tude\n"
        << std::vector<Book>{fillerBook(10), makeBook(u"Café"_qs, QString(), QString(), false, QString()),
                             makeBook(QString(block, u'y'), QString(), QString(), false, QString()),
                             makeBook(u"Misérables “€”"_qs, QString(), QString(), false, QString()),
                             makeBook(u"Étude"_qs, QString(), QString(), false, QString())}
        << fillerWritten(10) + "Caf\xC3\xA9\t\t\t0\t\n" + QByteArray(block, 'y') +
               "\t\t\t0\t\nMis\xC3\xA9rables "
               "\xE2\x80\x9C\xE2\x82\xAC\xE2\x80\x9D\t\t\t0\t\n\xC3\x89tude\t\t\t0\t\n";
    // One line three blocks long, its fields starting in different blocks.
    QTest::newRow("line across blocks")
        << filler(3) + "T" + QByteArray(block, 't') + "\tA\t" + QByteArray(block, 'm') + "\t1\tG\n"
        << std::vector<Book>{fillerBook(3), makeBook(u"T"_qs + QString(block, u't'), u"A"_qs,
                                                     QString(block, u'm'), true, u"G"_qs)}
        << fillerWritten(3) + "T" + QByteArray(block, 't') + "\tA\t" + QByteArray(block, 'm') + "\t1\tG\n";
}

void tst_ListImport::blockBoundary()
{
    QFETCH(QByteArray, input);
    QFETCH(std::vector<Book>, expected);
    QFETCH(QByteArray, written);
    roundTrip(input, expected, written);
}

void tst_ListImport::notARegularFile()
{
    // Reading a pipe would wait for a writer that never comes; a folder has no lines. Neither is an empty
    // list that a save may replace.
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QCOMPARE(readBookListFile(pipe, true).status, BookListRead::Unreadable);
    QCOMPARE(readBookListFile(m_dir.path(), true).status, BookListRead::Unreadable);
    QCOMPARE(readBookListFile(m_dir.filePath(QStringLiteral("absent.txt")), true).status,
             BookListRead::Missing);
}

QTEST_GUILESS_MAIN(tst_ListImport)
#include "tst_listimport.moc"
