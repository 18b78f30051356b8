/*
 * Tests the TAB-separated book list in both directions, from bytes to books and back. Line
 * reading, decoding, the text check and cell writing are called directly, and whole files then go
 * through the reader and writer to show that both ways agree. Several tables also hold the bytes
 * expected after saving again, which pins down what a load and save may change. The tests share
 * one temporary folder but use different file names in it, so they don't depend on their order.
 */
#include "catalogue/BookListFile.h"
#include "catalogue/ListLineCodec.h"
#include "catalogue/TextDecoding.h"
#include "support/FileSizeLimit.h"
#include "support/TestBooks.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

namespace {
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed yields the same bytes on every run, so the verdict on them can't change
    // between runs.
    QRandomGenerator generator(20261219);
    for (char& c : bytes) {
        c = static_cast<char>(generator.bounded(256));
    }
    return bytes;
}
// Literals that hold NULs, whole.
template <size_t N>
QByteArray bytesOf(const char (&text)[N])
{
    // N counts the literal's closing NUL, hence the minus one. Taking the length from the array
    // type keeps inner NULs, at which a search for the end would stop: "a\0b" has N = 4 and gives
    // three bytes.
    return QByteArray(text, qsizetype(N) - 1);
}
template <size_t N>
QString unitsOf(const char16_t (&text)[N])
{
    // The length is passed because fromUtf16 without one stops at the first zero unit.
    return QString::fromUtf16(text, qsizetype(N) - 1);
}
} // namespace

class ListFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // QTest runs this slot first, then readsLineForms once for each row. The line comes without
    // its line end, while the saved bytes include one.
    void readsLineForms_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Book>("expected");
        QTest::addColumn<QByteArray>("savedAgain");
        QTest::newRow("five fields, read")
            << "T\tA\tM\t1\tG" << makeBook("T", "A", "M", true, "G") << QByteArray("T\tA\tM\t1\tG\n");
        // Missing fields read as empty and unread, and saving writes all five, so a bare title
        // gains four TABs.
        QTest::newRow("no TAB") << "Only a title" << makeBook("Only a title", "", "", false, "")
                                << QByteArray("Only a title\t\t\t0\t\n");
        // Fields after the fifth are dropped on reading, so saving doesn't bring x and y back.
        QTest::newRow("seven fields")
            << "T\tA\tM\t0\tG\tx\ty" << makeBook("T", "A", "M", false, "G") << QByteArray("T\tA\tM\t0\tG\n");
        // An empty field keeps its place; joining the two TABs would move M into the authors.
        QTest::newRow("two TABs in a row")
            << "T\t\tM\t1\t" << makeBook("T", "", "M", true, "") << QByteArray("T\t\tM\t1\t\n");
        QTest::newRow("all empty") << "\t\t\t0\t" << makeBook("", "", "", false, "")
                                   << QByteArray("\t\t\t0\t\n");
        // In this row and the three after it the third TAB is followed by something other than an
        // exact 1. Each reads as unread and is saved as 0, so the original text of the field is
        // lost.
        QTest::newRow("read word") << "T\tA\tM\tyes\tG" << makeBook("T", "A", "M", false, "G")
                                   << QByteArray("T\tA\tM\t0\tG\n");
        QTest::newRow("read with blank before")
            << "T\tA\tM\t 1\tG" << makeBook("T", "A", "M", false, "G") << QByteArray("T\tA\tM\t0\tG\n");
        QTest::newRow("read with blank after")
            << "T\tA\tM\t1 \tG" << makeBook("T", "A", "M", false, "G") << QByteArray("T\tA\tM\t0\tG\n");
        QTest::newRow("read empty") << "T\tA\tM\t\tG" << makeBook("T", "A", "M", false, "G")
                                    << QByteArray("T\tA\tM\t0\tG\n");
        QTest::newRow("non-ASCII") << QString::fromUtf8("Åsa\tĽubo, 李\tΕ\t1\t😀")
                                   << makeBook(QString::fromUtf8("Åsa"), QString::fromUtf8("Ľubo, 李"),
                                               QString::fromUtf8("Ε"), true, QString::fromUtf8("😀"))
                                   << QString::fromUtf8("Åsa\tĽubo, 李\tΕ\t1\t😀\n").toUtf8();
        // Each NUL turns into one blank and nothing is trimmed: "T\0" becomes "T " and "\0G"
        // becomes " G".
        QTest::newRow("NULs in fields")
            << unitsOf(u"T\0\tJane\0 Austen\tM\t1\t\0G") << makeBook("T ", "Jane  Austen", "M", true, " G")
            << QByteArray("T \tJane  Austen\tM\t1\t G\n");
    }
    void readsLineForms()
    {
        QFETCH(QString, line);
        QFETCH(Book, expected);
        QFETCH(QByteArray, savedAgain);
        const Book book = readBookLine(line);
        QCOMPARE(book, expected);
        // The key must follow the flag and not the text in the file: "yes" gives an unread book
        // with key 0.
        QCOMPARE(book.readKey, expected.read ? QStringLiteral("1") : QStringLiteral("0"));
        QByteArray out;
        appendBookLine(out, book);
        QCOMPARE(out, savedAgain);
    }

    void acceptsEveryLineEndAndSkipsEmptyLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("LF") << QByteArray("a\tb\tc\t1\td\nx\t\t\t0\t\n");
        // A CR left on the line would land in the last field, and the comparison with "d" would
        // fail.
        QTest::newRow("CRLF") << QByteArray("a\tb\tc\t1\td\r\nx\t\t\t0\t\r\n");
        QTest::newRow("CR") << QByteArray("a\tb\tc\t1\td\rx\t\t\t0\t\r");
        QTest::newRow("no end after last") << QByteArray("a\tb\tc\t1\td\nx\t\t\t0\t");
        QTest::newRow("empty lines between") << QByteArray("\n\na\tb\tc\t1\td\n\n\r\nx\t\t\t0\t\n\n");
        // The literal is split because a hex escape takes in every hex digit that follows, and 'a'
        // is one. The mark must not become part of the first title.
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                             "a\tb\tc\t1\td\nx\t\t\t0\t\n");
    }
    void acceptsEveryLineEndAndSkipsEmptyLines()
    {
        QFETCH(QByteArray, bytes);
        const std::vector<Book> books = parseBookList(decodeListText(bytes));
        // QCOMPARE returns on a mismatch, so the two indexes below are in range.
        QCOMPARE(books.size(), size_t(2));
        QCOMPARE(books[0], makeBook("a", "b", "c", true, "d"));
        QCOMPARE(books[1], makeBook("x", "", "", false, ""));
    }

    void emptyTableIsAnEmptyFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("empty.txt"));
        QVERIFY(writeBookListFile(path, {}));
        // An empty table writes no heading and no byte-order mark, and reading zero bytes gives Ok
        // with no books.
        QCOMPARE(QFileInfo(path).size(), 0);
        const BookListRead read = readBookListFile(path, true);
        QCOMPARE(read.status, BookListRead::Ok);
        QVERIFY(read.books.empty());
    }

    void roundTripKeepsOrderAndText()
    {
        // "b" stands before "A" so that any sorting on the way would show; the third book takes
        // non-ASCII text through the file.
        const std::vector<Book> books{makeBook("b", "Smith", "paperback", true, "gist one"),
                                      makeBook("A", "", "", false, ""),
                                      makeBook(QString::fromUtf8("Ça"), QString::fromUtf8("東野"), "e-book",
                                               true, QString::fromUtf8("naïve 🙂"))};
        const QString path = m_dir.filePath(QStringLiteral("round.txt"));
        QVERIFY(writeBookListFile(path, BookTable(books)));
        // The writer puts no byte-order mark in front, although the reader accepts one.
        QVERIFY(!readBytes(path).startsWith("\xEF\xBB\xBF"));
        const BookListRead read = readBookListFile(path, true);
        QCOMPARE(read.status, BookListRead::Ok);
        QCOMPARE(read.books.toBooks(), books);
    }

    // A large table is written a run of rows at a time into buffers that pass from run to run; a run that
    // needs more room than the buffer it is given, after or before runs of short rows, still comes out
    // whole and in order, as the lines written one by one.
    void largeSaveWritesEveryLineInOrder_data()
    {
        // The row that gets the long text, with -1 for none; longUnits is its length in UTF-16
        // units.
        QTest::addColumn<int>("longRow");
        QTest::addColumn<int>("longUnits");
        QTest::newRow("short rows only") << -1 << 0;
        QTest::newRow("a long gist in a later run") << 13000 << 1600000;
        QTest::newRow("a long gist in the first run") << 5 << 1600000;
        QTest::newRow("a long title in the last row") << 24999 << 3000000;
    }
    void largeSaveWritesEveryLineInOrder()
    {
        QFETCH(int, longRow);
        QFETCH(int, longUnits);
        std::vector<Book> books;
        // The row number is in the title, so a lost, repeated or swapped run changes the bytes.
        // Every seventh row, from row 0, has an empty gist.
        for (int i = 0; i < 25000; ++i) {
            books.push_back(
                makeBook(QStringLiteral("Title %1").arg(i), QString::fromUtf8("Brontë, Anne"),
                         i % 3 ? QStringLiteral("Paperback") : QString::fromUtf8("Livre de poche"),
                         i % 2 == 0, i % 7 ? QString::fromUtf8("gist 東野 %1").arg(i) : QString()));
        }
        if (longRow >= 0) {
            // The last row gets a long title, the other chosen rows a long gist. U+00E9 takes two
            // bytes in UTF-8, so 1600000 units become 3200000 bytes, and room counted as one byte
            // per unit would be too small.
            Book& b = books[size_t(longRow)];
            (longRow == 24999 ? b.title : b.gist) = QString(longUnits, QChar(u'\u00E9'));
        }
        const QString path = m_dir.filePath(QStringLiteral("large.txt"));
        bool readsBack = false;
        // readsBack starts as false, so the check below fails unless the writer sets it.
        QVERIFY(writeBookListFile(path, BookTable(books), nullptr, &readsBack));
        QVERIFY(readsBack);
        QCOMPARE(readBytes(path), formatBookList(books));
    }

    void missingFileIsReportedAsMissing()
    {
        // No test here writes none.txt, so this holds in whatever order the tests run.
        QCOMPARE(readBookListFile(m_dir.filePath(QStringLiteral("none.txt")), false).status,
                 BookListRead::Missing);
    }

    void failedWriteLeavesOldFileWhole()
    {
        const QString path = m_dir.filePath(QStringLiteral("keep.txt"));
        QVERIFY(writeBookListFile(path, BookTable({makeBook("old", "", "", false, "")})));
        const QByteArray before = readBytes(path);
        // A line of this book takes 39 bytes, so 2000 of them make 78000, far past the limit of
        // 4096.
        const std::vector<Book> books(2000, makeBook("a new title", "an author", "paperback", true, "gist"));
        QString error;
        {
            // The new content outgrows the largest file this process may write, so its write fails half-way
            // (also for root, which no file permission would stop).
            const FileSizeLimit limit(4096);
            // Without the limit in force the write would succeed and the test would say nothing
            // about failure.
            QVERIFY(limit.isSet());
            QVERIFY(!writeBookListFile(path, BookTable(books), &error));
        }
        QVERIFY(!error.isEmpty());
        // The old bytes must survive a write that broke off, which rules out emptying the file
        // before the new content is complete.
        QCOMPARE(readBytes(path), before);
        QVERIFY(writeBookListFile(path, BookTable(books)));
        QVERIFY(readBytes(path).size() > 4096);
    }

    // The start of the file tells a list with a flaw from a file of data; a list's NULs read as blanks.
    void tellsTextFromData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("text");
        QTest::newRow("PNG header") << bytesOf("\x89PNG\r\n\x1a\n\0\0\0\rIHDR") << false;
        // The literal is split before the 1 because "\01" would be read as a single octal escape.
        QTest::newRow("UTF-16 without its byte-order mark") << bytesOf("T\0i\0t\0l\0e\0\t\0A\0\t\0\t\0"
                                                                       "1\0\n\0")
                                                            << false;
        // A proper first line must not be enough to pass the rest of the file as text.
        QTest::newRow("random bytes after a text line")
            << QByteArray("Emma\tJane Austen\tPaperback\t1\t\n") + randomBytes(4096) << false;
        QTest::newRow("one line holding a NUL")
            << bytesOf("Persuasion\tJane\0 Austen\tPaperback\t0\t\n") << true;
        // Three NULs among 24 bytes still count as flaws in a list, so a NUL alone doesn't make a
        // file data.
        QTest::newRow("a NUL on each of three lines")
            << bytesOf("A\0\t\t\t0\t\nB\t\0\t\t0\t\nC\t\t\t0\t\0\n") << true;
        QTest::newRow("three control characters in a short line")
            << QByteArray("T\x01\x02\x03\tA\t\t1\t\n") << true;
        // The next row has the same twelve bytes but for a NUL in place of \x04, and its verdict
        // is the opposite. Control characters without a NUL leave this one text.
        QTest::newRow("four control characters in a short line, as the program may write them")
            << QByteArray("T\x01\x02\x03\x04\tA\t\t1\t\n") << true;
        QTest::newRow("three control characters and a NUL in a short line")
            << bytesOf("T\x01\x02\x03\0\tA\t\t1\t\n") << false;
        // The three extra bytes keep the NULs outside the sample even if it starts after a
        // three-byte mark.
        QTest::newRow("NULs past the sample")
            << QByteArray(int(textSampleSize) + 3, 'x') + QByteArray(500, '\0') << true;
        // After the mark come (textSampleSize - 656) + 655 + 1 = textSampleSize bytes, so the NUL
        // is the last byte of a sample counted from behind the mark. Were the mark counted in, the
        // NUL would fall outside and the verdict would change.
        QTest::newRow("control characters at the end of the sample")
            << QByteArray("\xEF\xBB\xBF") + QByteArray(int(textSampleSize) - 656, 'x') +
                   QByteArray(655, '\x01') + QByteArray(1, '\0')
            << false;
        // The same length as the row above, with \x01 in place of the closing NUL: 656 control
        // characters and no NUL remain text.
        QTest::newRow("control characters without a NUL at the end of the sample")
            << QByteArray("\xEF\xBB\xBF") + QByteArray(int(textSampleSize) - 656, 'x') +
                   QByteArray(656, '\x01')
            << true;
    }
    void tellsTextFromData()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, text);
        const QString path = m_dir.filePath(QStringLiteral("picked.bin"));
        QVERIFY(writeBytes(path, bytes));
        QCOMPARE(looksLikeText(bytes), text);
        const BookListRead read = readBookListFile(path, true);
        // The file reader has to reach the same verdict as looksLikeText on the bare bytes, and a
        // refused file yields no books at all.
        QCOMPARE(read.status, text ? BookListRead::Ok : BookListRead::NotText);
        if (!text) {
            QVERIFY(read.books.empty());
            return;
        }
        const std::vector<Book> books = read.books.toBooks();
        // Loading through the file must give the same books as decoding the same bytes in memory.
        QCOMPARE(books, parseBookList(decodeListText(bytes)));
        QVERIFY(!books.empty());
        // This covers the whole content and not just the sample: the 500 NULs behind the long run
        // of x must be gone as well.
        for (const Book& b : books) {
            for (const QString* cell : {&b.title, &b.authors, &b.medium, &b.gist}) {
                QVERIFY(!cell->contains(QChar(0)));
            }
        }
        // Picks out one row by its first bytes. The NUL becomes a blank next to the one already
        // there, so two blanks are expected.
        if (bytes.startsWith("Persuasion")) {
            QCOMPARE(books.at(0).authors, QStringLiteral("Jane  Austen"));
        }
    }

    // Each field is UTF-8 when it is valid UTF-8; only a field that is not is read as Windows-1252, so
    // a stray byte anywhere leaves the line's other fields as they were, and they are saved byte for byte.
    void decidesEncodingPerField_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Book>("expected");
        QTest::addColumn<QByteArray>("savedAgain");
        // \xE9 alone isn't valid UTF-8 and reads as é, saved as \xC3\xA9. Taking the whole line as
        // Windows-1252 would spoil the author's á, which is already in UTF-8.
        QTest::newRow("8-bit byte in the gist")
            << QByteArray("Rayuela\tJulio Cort\xC3\xA1zar\tPaperback\t1\tSubjects: caf\xE9\n")
            << makeBook("Rayuela", "Julio Cortázar", "Paperback", true, "Subjects: café")
            << QByteArray("Rayuela\tJulio Cort\xC3\xA1zar\tPaperback\t1\tSubjects: caf\xC3\xA9\n");
        // \x93 and \x94 are curly quotes in Windows-1252 but control characters in Latin-1, so
        // this row tells the two apart.
        QTest::newRow("8-bit title, UTF-8 author")
            << QByteArray("\x93Nana\x94\t\xC3\x89mile Zola\t\t0\t\n")
            << makeBook("“Nana”", "Émile Zola", "", false, "")
            << QByteArray("\xE2\x80\x9CNana\xE2\x80\x9D\t\xC3\x89mile Zola\t\t0\t\n");
        // With the stray byte the field is no longer an exact 1, so the book is unread, while the
        // title stays UTF-8.
        QTest::newRow("8-bit byte in the read field")
            << QByteArray("\xC3\x86r\xC3\xB8\tA\t\t1\xFF\tG\n") << makeBook("Ærø", "A", "", false, "G")
            << QByteArray("\xC3\x86r\xC3\xB8\tA\t\t0\tG\n");
        // The stray byte is in a sixth field, which is dropped, so it affects neither the read
        // flag nor the other fields.
        QTest::newRow("8-bit byte after the fifth field")
            << QByteArray("\xC3\x86r\xC3\xB8\tA\t\t1\tG\t\xFF\n") << makeBook("Ærø", "A", "", true, "G")
            << QByteArray("\xC3\x86r\xC3\xB8\tA\t\t1\tG\n");
        QTest::newRow("a field of each kind")
            << QByteArray("caf\xE9\tcaf\xC3\xA9\tcaf\xE9\t1\tcaf\xC3\xA9\n")
            << makeBook("café", "café", "café", true, "café")
            << QByteArray("caf\xC3\xA9\tcaf\xC3\xA9\tcaf\xC3\xA9\t1\tcaf\xC3\xA9\n");
    }
    void decidesEncodingPerField()
    {
        QFETCH(QByteArray, line);
        QFETCH(Book, expected);
        QFETCH(QByteArray, savedAgain);
        // Decoded in memory first, then through a file, which is saved over itself and compared
        // byte for byte.
        const std::vector<Book> decoded = parseBookList(decodeListText(line));
        QCOMPARE(decoded, std::vector<Book>{expected});
        const QString path = m_dir.filePath(QStringLiteral("mixed.txt"));
        QVERIFY(writeBytes(path, line));
        const BookListRead read = readBookListFile(path, true);
        QCOMPARE(read.status, BookListRead::Ok);
        QCOMPARE(read.books.toBooks(), std::vector<Book>{expected});
        QVERIFY(writeBookListFile(path, read.books));
        QCOMPARE(readBytes(path), savedAgain);
    }

    void loneSurrogateIsWrittenAsReplacementCharacter()
    {
        Book b;
        b.title = QStringLiteral("end") + QChar(0xD800);
        b.gist = QChar(0xDC00) + QStringLiteral("start");
        QByteArray out;
        appendBookLine(out, b);
        QCOMPARE(out, QString::fromUtf8("end\uFFFD\t\t\t0\t\uFFFDstart\n").toUtf8());
    }

    // Cells are written eight ASCII units at a time, other units one by one: every boundary between the
    // two, and surrogates anywhere, must give the bytes of Qt's own UTF-8.
    void cellsAreWrittenAsUtf8_data()
    {
        QTest::addColumn<QString>("cell");
        const QString eight = QStringLiteral("abcdefgh");
        // Nineteen units: two full blocks of eight and three units left over.
        QTest::newRow("ASCII of eight and more") << eight + eight + QStringLiteral("xyz");
        QTest::newRow("an accent after eight") << eight + QStringLiteral("\u00e9") + eight;
        QTest::newRow("an accent at the start") << QStringLiteral("\u00e9") + eight + QStringLiteral("a");
        // The lengths change here: U+007F takes one byte, U+0080 and U+07FF two, U+0800 and the
        // units after it three.
        QTest::newRow("two- and three-byte edges") << QString(QChar(0x7F)) + QChar(0x80) + QChar(0x7FF) +
                                                          QChar(0x800) + QChar(0xFFFD) + QChar(0xFFFF) +
                                                          eight;
        // The pair fills units 8 and 9, right behind a full block, and has to come out as one form
        // of four bytes.
        QTest::newRow("a pair at unit eight")
            << eight + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");
        QTest::newRow("a lone low half after nine") << eight + QStringLiteral("x") + QChar(0xDC00) + eight;
        // Nothing follows the high half, so looking for its partner must stop at the end of the
        // cell.
        QTest::newRow("a lone high half at the end") << eight + QChar(0xD800);
        QTest::newRow("a pair, then ASCII and an accent")
            << QString::fromUcs4(U"\U00010348") + eight + QStringLiteral("\u4e2d");
        QTest::newRow("CJK of nine units")
            << QStringLiteral("\u4e2d\u6587\u66f8\u5e97\u306e\u672c\u68da\u3067\u3059");
    }
    void cellsAreWrittenAsUtf8()
    {
        QFETCH(QString, cell);
        Book b;
        // The same text goes first and last in the line, so it is also written behind bytes that
        // are already in the buffer.
        b.title = cell;
        b.gist = cell;
        QByteArray out;
        appendBookLine(out, b);
        // Stateless makes the encoder finish within one call. Otherwise it could hold back a lone
        // high half at the end, waiting for its partner, and the expected bytes would lack the
        // replacement character.
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        const QByteArray utf8 = encoder(cell);
        QCOMPARE(out, utf8 + "\t\t\t0\t" + utf8 + "\n");
    }

    void cellTextReplacesWhatTheFileCannotHold()
    {
        // TAB, CR and LF would end a field or a line, so each is replaced by one blank and the
        // length stays the same.
        QCOMPARE(cellText(QStringLiteral("a\tb\rc\nd")), QStringLiteral("a b c d"));
        QCOMPARE(cellText(QStringLiteral("plain")), QStringLiteral("plain"));
        // The length of 4 takes in both NULs, including the last, which becomes a trailing blank.
        QCOMPARE(cellText(QString::fromUtf16(u"a\0b\0", 4)), QStringLiteral("a b "));
    }

    // The reader's own UTF-8 check and decoder: well-formed bytes decode as Qt decodes them, and every
    // way of breaking the form is refused, at the start, inside and at the end of the bytes.
    void utf8CheckAndDecoder_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ASCII past eight bytes") << QByteArray("A plain title, long enough") << true;
        // \xC2\x80 is U+0080 and \xDF\xBF is U+07FF, the lowest and highest values of two bytes.
        QTest::newRow("two-byte forms") << QByteArray("\xC2\x80 caf\xC3\xA9 \xDF\xBF") << true;
        // The forms include the edges U+0800 and U+FFFF, and U+D7FF and U+E000 on either side of
        // the surrogates.
        QTest::newRow("three-byte forms")
            << QByteArray("\xE0\xA0\x80 \xE2\x82\xAC \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF") << true;
        // The mark stands inside because fromUtf8 drops one at the start, which would upset the
        // comparison; here it stays as U+FEFF.
        QTest::newRow("a byte-order mark inside") << QByteArray("x\xEF\xBB\xBFy") << true;
        // From U+10000 to U+10FFFF, the lowest and highest values of four bytes; each form decodes
        // to a surrogate pair.
        QTest::newRow("four-byte forms")
            << QByteArray("\xF0\x90\x80\x80 \xF0\x9F\x99\x82 \xF4\x8F\xBF\xBF") << true;
        QTest::newRow("a form after eight ASCII bytes") << QByteArray("12345678\xC3\xA9") << true;
        // Split because 'c' and 'd' are hex digits and would be taken into the escape.
        QTest::newRow("a stray continuation byte") << QByteArray("ab\x80"
                                                                 "cd")
                                                   << false;
        // Overlong forms spell a value that fits in fewer bytes: \xC0\xAF would be '/', and
        // \xE0\x9F\xBF further down U+07FF, which needs just two.
        QTest::newRow("overlong two bytes") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("overlong two bytes, C1") << QByteArray("\xC1\xBF") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xE0\x9F\xBF") << false;
        // These bytes would give U+D800, half of a pair, which UTF-8 doesn't allow on its own.
        QTest::newRow("a surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("overlong four bytes") << QByteArray("\xF0\x8F\xBF\xBF") << false;
        // One step past the last valid form: \xF4\x8F\xBF\xBF is U+10FFFF, and this would be
        // U+110000.
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("a lead that no form has") << QByteArray("\xF5\x80\x80\x80") << false;
        // In this row and the next two the lead promises more bytes than there are, so the check
        // must compare with the end before it reads on.
        QTest::newRow("cut at the end") << QByteArray("caf\xC3") << false;
        QTest::newRow("cut three bytes") << QByteArray("\xE2\x82") << false;
        QTest::newRow("cut four bytes") << QByteArray("\xF0\x9F\x99") << false;
        // \x28 is '(' and no continuation byte, although the bytes after it would be long enough
        // for the form.
        QTest::newRow("a missing continuation inside") << QByteArray("\xE2\x28\xA1 later") << false;
        QTest::newRow("Windows-1252 quotes") << QByteArray("\x93"
                                                           "quoted\x94")
                                             << false;
    }
    void utf8CheckAndDecoder()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, wellFormed);
        // The view points into bytes and copies nothing, so bytes must stay unchanged while it is
        // in use.
        const std::string_view view(bytes.constData(), size_t(bytes.size()));
        QCOMPARE(isValidUtf8(view), wellFormed);
        // No form gives more units than it has bytes: up to three bytes give one unit, four give
        // two. The extra unit keeps data() from being null for the empty row, whose end pointer
        // would otherwise look like a refusal.
        std::vector<char16_t> out(size_t(bytes.size()) + 1);
        char16_t* const end = decodeUtf8To(view, out.data());
        // A null result means the bytes were refused, so decoder and check must agree on every
        // row.
        QCOMPARE(end != nullptr, wellFormed);
        if (wellFormed) {
            // The returned pointer stands behind the last unit written, so the difference is the
            // length of the text.
            const QString decoded = QString::fromUtf16(out.data(), end - out.data());
            QCOMPARE(decoded, QString::fromUtf8(bytes));
        }
    }
};

// The tests need no window system, so the main function sets up a core application without a GUI.
// The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ListFileTest)
#include "tst_listfile.moc"
