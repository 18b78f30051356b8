// Reading a list file in blocks on worker threads, and the rule that tells when a saved file reads back
// as the very rows that were saved.

#include "catalogue/BookListFile.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/ListLineCodec.h"
#include "support/FileSizeLimit.h"
#include "support/TestBooks.h"
#include "support/TestFiles.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray generatedList(int lines)
{
    // Lines of every length class, with multi-byte characters placed so that blocks cut through them.
    QByteArray out;
    for (int i = 0; i < lines; ++i) {
        out += "Title " + QByteArray::number(i) + QByteArray(i % 13, 'x') + "\xC3\xA9\xE6\x9D\xB1";
        out += '\t';
        out += i % 3 == 0 ? QByteArray("\xF0\x9F\x93\x9A Author")
                          : QByteArray("Author ") + QByteArray::number(i % 7);
        out += i % 5 == 0 ? "\t\t" : "\tPaperback\t";
        out += i % 2 == 0 ? "1" : "0";
        // The gist runs from 0 to 28 letters, and this shifts where the next line starts against
        // block edges.
        out += '\t' + QByteArray(i % 29, 'g');
        out += i % 4 == 0 ? "\r\n" : "\n";
    }
    return out;
}

// Rows as text for a failure message: null and empty cells both show as nothing.
QString describe(const std::vector<Book>& books)
{
    QStringList out;
    for (const Book& b : books) {
        out << QStringList{b.title, b.authors, b.medium, b.read ? "1" : "0", b.readKey, b.gist}.join(u'|');
    }
    return out.join(u'/');
}
} // namespace

// Qt Test runs the slots one after another and calls a test once for each row that the slot of the
// same name ending in _data adds. The expected books come either from parsing the whole text at
// once or from the rows that were saved, so the block reader is held against a result that does
// not depend on its own cutting.
class ListReadingTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Uses the same file name on each call, so a second call replaces the text of the first and
    // reads of the earlier text must be over by then. An empty string tells the caller that
    // writing failed.
    QString place(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("list.txt"));
        return writeBytes(path, bytes) ? path : QString();
    }

private slots:
    // Whatever the blocks and threads, the books are those of the file read as one text.
    void blockReadEqualsWholeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("LF") << QByteArray("a\tb\tc\t1\td\nx\t\t\t0\t\n");
        QTest::newRow("CRLF") << QByteArray("a\tb\tc\t1\td\r\nx\t\t\t0\t\r\nlast\tq\r\n");
        // The last line is a single title with neither further fields nor a line end, so the end
        // of the file has to close it.
        QTest::newRow("CR") << QByteArray("a\tb\tc\t1\td\rx\t\t\t0\t\rz");
        QTest::newRow("empty lines, no end after last")
            << QByteArray("\n\r\n\ra\tb\tc\t1\td\n\n\r\n\rx\t\t\t0\t\n\n\nend");
        // The literal is split after the mark because the a that follows is a hex digit and would
        // be read as part of the \xBF escape. A second mark at the head of the next line and a
        // third in its gist are there because a mark has its special meaning only at the very
        // start of the file.
        QTest::newRow("UTF-8 byte-order mark")
            << QByteArray("\xEF\xBB\xBF"
                          "a\tb\tc\t1\td\n\xEF\xBB\xBFinner\t\t\t1\t\xEF\xBB\xBF\n");
        QTest::newRow("a byte-order mark and nothing else") << QByteArray("\xEF\xBB\xBF");
        // Encodings change from line to line, so a verdict on one line must not carry over to its
        // neighbours, whichever block they fall in. The last line includes 0x81 and 0x8D, which
        // Windows-1252 leaves unassigned.
        QTest::newRow("Windows-1252 lines among UTF-8")
            << QByteArray("caf\xC3\xA9\t\xE6\x9D\xB1\t\t1\t\n"
                          "caf\xE9 \x93noir\x94\tDupr\xE9\t\t1\t5 \x80\r\n"
                          "\xC3\x89tude\tok\n"
                          "\x80\x81\x8D\x9F\xFF\n");
        // Every field empty somewhere, on lines of each kind, and rows of nothing but TABs.
        QTest::newRow("ASCII, UTF-8 and Windows-1252 lines with empty fields")
            << QByteArray("plain\t\t\t0\t\n"
                          "\t\xC3\x89mile\t\t1\t\xF0\x9F\x93\x9A\r\n"
                          "\tDupr\xE9\t\t\t\x93quoted\x94\n"
                          "\t\t\t\t\n"
                          "ascii only\tA. Writer\tPaperback\t1\tgist\n"
                          "\xE6\x9D\xB1\xE4\xBA\xAC\t\t\xE9\t\t\r"
                          "caf\xE9\t\t\t\t\x80\n"
                          "\t\t\t\t\xC3\xA9\xF0\x9F\x99\x82\n"
                          "last\t\t\t0");
        // The first line has two bytes of a three-byte character before its LF, and the second has
        // two bytes of a four-byte character before the file ends. The missing bytes must not be
        // taken from the next line or from past the end.
        QTest::newRow("a line cut short in a multi-byte character")
            << QByteArray("ab\xE6\x9D\nnext\t\xF0\x9F");
        // The long line has 8006 bytes, so with blocks of 64 bytes more than a hundred blocks in a
        // row hold no line end and must be joined into one row.
        QTest::newRow("a line longer than many blocks") << QByteArray("short\n") + QByteArray(5000, 'L') +
                                                               "\t" + QByteArray(3000, 'A') + "\t\t1\t\n" +
                                                               QByteArray("after\r\n");
        QTest::newRow("fields past the fifth") << QByteArray("a\tb\tc\t1\td\te\tf\n\t\t\t\t\t\t\n");
        // The length is given because the text is full of NULs, at which a plain literal would
        // end: 2 bytes of mark and 10 code units of 2 bytes make 22. The split before the 1 keeps
        // \0 from taking it in as an octal digit.
        QTest::newRow("UTF-16 little-endian") << QByteArray("\xFF\xFE"
                                                            "a\0\t\0b\0\t\0\t\0"
                                                            "1\0\n\0x\0\r\0\n\0",
                                                            22);
        // This comes to about 17 KB, below the 20000 bytes at which the test leaves out the
        // smallest blocks, so it is read at all the block sizes. The 2000 lines of the next row
        // are read with blocks of 64 bytes and up.
        QTest::newRow("generated, 300 lines") << generatedList(300);
        QTest::newRow("generated, texts past one block of the table") << generatedList(2000);
        QTest::newRow("empty file") << QByteArray();
    }
    void blockReadEqualsWholeText()
    {
        QFETCH(QByteArray, bytes);
        const QString path = place(bytes);
        QVERIFY(!path.isEmpty());
        // The reference result: the whole text is decoded and parsed in one go, with neither
        // blocks nor threads in the call.
        const std::vector<Book> expected = parseBookList(decodeListText(bytes));
        // From one byte, where each multi-byte character and each CRLF is cut apart, up to 1 MiB,
        // which takes in the largest of these texts whole.
        for (const size_t blockSize : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(7), size_t(64),
                                       size_t(4096), size_t(1) << 20}) {
            // Blocks of a few bytes are cut through every kind of line by the smaller texts already; a
            // large text read a byte at a time would only take long (minutes under the sanitizers).
            if (blockSize < 64 && bytes.size() > 20000) {
                continue;
            }
            for (const unsigned threads : {1u, 2u, 3u, 8u}) {
                const BookListRead read = readBookListFile(path, true, ListReadShape{blockSize, threads});
                QCOMPARE(read.status, BookListRead::Ok);
                // Compared by hand rather than with QCOMPARE so that the message can name the
                // block size and thread count that failed. The two row texts go into one arg call,
                // which keeps a percent sign in the first from being taken for a place marker of
                // the second.
                if (read.books.toBooks() != expected) {
                    QFAIL(qPrintable(QStringLiteral("blocks of %1, %2 threads: %3, expected %4")
                                         .arg(blockSize)
                                         .arg(threads)
                                         .arg(describe(read.books.toBooks()), describe(expected))));
                }
            }
        }
    }

    // A NUL anywhere, also in a late block while earlier ones are still being read, is a blank; whatever
    // the blocks, the file's start alone tells whether it is text.
    void nulsAreBlanksInAnyBlock_data()
    {
        QTest::addColumn<int>("at");
        QTest::newRow("first line") << 3;
        QTest::newRow("middle") << 2000;
        QTest::newRow("last byte") << -1;
    }
    void nulsAreBlanksInAnyBlock()
    {
        QFETCH(int, at);
        QByteArray bytes = generatedList(200);
        const int where = at < 0 ? int(bytes.size()) - 1 : at;
        bytes[where] = '\0';
        const QString path = place(bytes);
        QByteArray blanked = bytes;
        blanked[where] = ' ';
        // The reference is the same text with a real blank at that offset, so a NUL must neither
        // end a cell nor drop a character.
        const std::vector<Book> expected = parseBookList(decodeListText(blanked));
        // A single NUL must not make the file count as data, so the answer is the same whether or
        // not text is required. With blocks of 97 bytes, offset 2000 lies in the 21st block.
        for (const bool requireText : {true, false}) {
            for (const unsigned threads : {1u, 4u}) {
                const BookListRead read = readBookListFile(path, requireText, ListReadShape{97, threads});
                QCOMPARE(read.status, BookListRead::Ok);
                QCOMPARE(read.books.toBooks(), expected);
            }
        }
        // Data in the file's start is refused however small the blocks.
        QByteArray data = bytes;
        // Puts 200 control bytes at offsets 100 to 1493. The first block of 97 bytes holds none of
        // them, so a verdict taken from that block alone would let the file through.
        for (int i = 0; i < 200; ++i) {
            data[100 + i * 7] = '\x02';
        }
        const QString dataPath = place(data);
        for (const unsigned threads : {1u, 4u}) {
            const BookListRead read = readBookListFile(dataPath, true, ListReadShape{97, threads});
            QCOMPARE(read.status, BookListRead::NotText);
            // A refusal comes with no rows, even if threads had already parsed some of the blocks.
            QVERIFY(read.books.empty());
        }
    }

    // An author who recurs, read in different blocks on different threads, is the same text in every row
    // that names them, each row with its own title in file order.
    void authorsAlikeAcrossBlocks()
    {
        QByteArray bytes;
        for (int i = 0; i < 400; ++i) {
            bytes += "Title " + QByteArray::number(i) +
                     (i % 2 ? "\tLe Guin, Ursula\t" : "\tAsimov, \xC3\x8Asaac\t") + "Paperback\t0\t\n";
        }
        // A line here takes 36 to 39 bytes, so a block of 256 holds six or seven and both authors
        // turn up in nearly all the blocks.
        const BookListRead read = readBookListFile(place(bytes), true, ListReadShape{256, 3});
        QCOMPARE(read.books.size(), size_t(400));
        // The order matches the generator: an even row has the first author, an odd row the
        // second, which makes i % 2 the index below.
        const QString authors[] = {QString::fromUtf8("Asimov, \xC3\x8Asaac"),
                                   QStringLiteral("Le Guin, Ursula")};
        for (size_t i = 0; i < read.books.size(); ++i) {
            QCOMPARE(read.books.text(i, AuthorsColumn), authors[i % 2]);
            QCOMPARE(read.books.text(i, TitleColumn), QStringLiteral("Title %1").arg(i));
        }
    }

    // A row's line reads back as that row exactly when the rule says so.
    void readBackRule_data()
    {
        QTest::addColumn<Book>("book");
        QTest::addColumn<bool>("firstLine");
        QTest::addColumn<bool>("readsBack");
        // A null key leaves the one that makeBook gives. Any other key replaces it without
        // touching the box, which is how the rows below get a key that contradicts the box.
        const auto with = [](const QString& title, const QString& key = QString(), bool read = false) {
            Book b = makeBook(title, QStringLiteral("Auth"), QStringLiteral("Paperback"), read,
                              QStringLiteral("g"));
            if (!key.isNull()) {
                b.readKey = key;
            }
            return b;
        };
        const QChar bom(0xFEFF);
        QTest::newRow("plain") << with("Plain") << false << true;
        QTest::newRow("plain, first line") << with("Plain") << true << true;
        QTest::newRow("all cells empty") << makeBook("", "", "", false, "") << true << true;
        QTest::newRow("accents, CJK and a pair")
            << with(QString::fromUtf8("Ça 東野 🙂")) << false << true;
        QTest::newRow("noncharacters") << with(QString::fromUtf16(u"a\uFFFE\uFFFF\uFDD0b")) << true << true;
        QTest::newRow("other control characters")
            << with(QString::fromUtf16(u"a\u0001\u001F\u007F\u0085\u2028b")) << true << true;
        QTest::newRow("byte-order mark starting a later title")
            << with(bom + QStringLiteral("T")) << false << true;
        // The title is the first thing on a line, so here the mark would be the first bytes of the
        // file and be taken for the file's own mark instead of text. The same title on a later
        // line, or a mark in a gist on the first line, keeps it.
        QTest::newRow("byte-order mark starting the first title")
            << with(bom + QStringLiteral("T")) << true << false;
        Book gistBom = with("T");
        gistBom.gist = bom + QStringLiteral("g");
        QTest::newRow("byte-order mark starting a gist on the first line") << gistBom << true << true;
        // A key survives when it agrees with the box: 1 with the box set reads back, while 1 with
        // the box clear, 0 with it set, and a word do not.
        QTest::newRow("read key of a word") << with("T", "x") << false << false;
        QTest::newRow("read key 1, box clear") << with("T", "1", false) << false << false;
        QTest::newRow("read key 0, box set") << with("T", "0", true) << false << false;
        QTest::newRow("read key 1, box set") << with("T", "1", true) << false << true;
        // A lone half of a pair is U+FFFD from the moment the table holds it, as the file holds it.
        QTest::newRow("lone high surrogate at the end")
            << with(QString::fromUtf16(u"T") + QChar(0xD83D)) << false << true;
        QTest::newRow("lone low surrogate at the start")
            << with(QChar(0xDE00) + QString::fromUtf16(u"T")) << false << true;
        QTest::newRow("pair in the wrong order")
            << with(QString::fromUtf16(u"T") + QChar(0xDE00) + QChar(0xD83D) + QString::fromUtf16(u"x"))
            << false << true;
        // TAB, LF and CR would split the cell into further fields or lines. The cases are spread
        // over different columns, since the rule has to look at each text cell.
        QTest::newRow("TAB in a title") << with("a\tb") << false << false;
        Book lf = with("T");
        lf.authors = QStringLiteral("a\nb");
        QTest::newRow("LF in the authors") << lf << false << false;
        Book cr = with("T");
        cr.medium = QStringLiteral("a\rb");
        QTest::newRow("CR in the medium") << cr << false << false;
        Book nul = with("T");
        // Joined from parts because fromUtf16 without a length stops at the first NUL. The file
        // would give the cell back as "a b", as NULs are read as blanks.
        nul.gist = QString::fromUtf16(u"a") + QChar(0) + QString::fromUtf16(u"b");
        QTest::newRow("NUL in the gist") << nul << false << false;
        // Past the first eight bytes, where a cell is looked at a word at a time.
        QTest::newRow("TAB in a word of a long title") << with("A long title\twith a TAB") << false << false;
        Book lateNul = with("T");
        // The first piece has 15 characters, so the NUL is the 16th byte, the last of the second
        // group of eight.
        lateNul.gist = QStringLiteral("sixteen bytes..") + QChar(0) + QStringLiteral("then more");
        QTest::newRow("NUL in a word of a long gist") << lateNul << false << false;
        // 0x0B and 0x0C lie between LF and CR but do not end a line, so a test for the whole range
        // from TAB to CR would wrongly refuse this title. They begin at the ninth character, past
        // the first eight.
        QTest::newRow("other control characters in a long title")
            << with(QString::fromUtf16(u"control \u000B\u000C\u0001 characters, \u00E9t\u00E9")) << false
            << true;
    }
    void readBackRule()
    {
        QFETCH(Book, book);
        QFETCH(bool, firstLine);
        QFETCH(bool, readsBack);
        const Book other = makeBook("Other", "Someone", "Hardcover", true, "x");
        // The other row reads back, so the answer for the file hangs on the row under test,
        // whether that is the first line or the second.
        const BookTable rows(firstLine ? std::vector<Book>{book, other} : std::vector<Book>{other, book});
        const QString path = m_dir.filePath(QStringLiteral("rule.txt"));
        // Starts as the wrong answer, so the test fails if the save succeeds without setting it.
        bool said = !readsBack;
        QVERIFY(writeBookListFile(path, rows, nullptr, &said));
        QCOMPARE(said, readsBack);
        // Asks the rule directly about the one row, which must agree with what the save reported
        // for the whole file.
        QCOMPARE(readsBackExactly(rows.view(firstLine ? 0 : 1), firstLine), readsBack);
        // What the rule says is what reading the file back does.
        const BookListRead read = readBookListFile(path, true);
        // Compared with the table and not with the Book it was made from: a lone surrogate is
        // already U+FFFD in the table, while the Book still has the original half.
        QCOMPARE(read.books == rows, readsBack);
    }

    // In a catalogue of many runs of rows, one cell anywhere that cannot be written as it is makes the
    // save say that the file does not read back.
    void readBackRuleOverManyRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("fault");
        // Row -1 means that no cell is changed, and the column is then not used.
        QTest::newRow("none") << -1 << 0 << QString();
        QTest::newRow("TAB in the first title") << 0 << int(TitleColumn) << QStringLiteral("\t");
        QTest::newRow("LF in a gist in the middle") << 4500 << int(GistColumn) << QStringLiteral("\n");
        QTest::newRow("CR in a medium far in") << 7777 << int(MediumColumn) << QStringLiteral("\r");
        QTest::newRow("NUL in the last authors") << 8999 << int(AuthorsColumn) << QString(QChar(0));
        // The last gist is 20 letters long (8999 % 41), so the fault is the very last thing in the
        // last cell. A scan that stops short of the end of its data would miss it.
        QTest::newRow("TAB and LF at the end of the last gist")
            << 8999 << int(GistColumn) << QStringLiteral("\t\n");
    }
    void readBackRuleOverManyRows()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, fault);
        std::vector<Book> books;
        for (int i = 0; i < 9000; ++i) {
            // Null mediums, accented titles and gists of 0 to 40 letters put cell boundaries at
            // changing offsets, so a fault does not always fall on the same place within a word.
            books.push_back(makeBook(
                QStringLiteral("Title %1 \u00E9t\u00E9").arg(i), QStringLiteral("Author %1").arg(i % 97),
                i % 3 ? QStringLiteral("Paperback") : QString(), i % 2 == 0, QString(i % 41, u'g')));
        }
        BookTable rows(books);
        if (row >= 0) {
            // The fault is put at the end of the cell's text and goes in through the table, so a
            // cell changed after the table was built is covered as well.
            rows.setCell(size_t(row), column, rows.text(size_t(row), column) + fault);
        }
        const QString path = m_dir.filePath(QStringLiteral("many.txt"));
        // Starts as the opposite of the expected answer, so a value left unset is noticed.
        bool said = row >= 0;
        QVERIFY(writeBookListFile(path, rows, nullptr, &said));
        QCOMPARE(said, row < 0);
        QCOMPARE(readBookListFile(path, true).books == rows, row < 0);
    }

    // Rows made of the units that the file treats specially: the rule never claims a round trip that
    // does not happen.
    void readBackRuleAgreesWithRereading()
    {
        // The first two pieces must stay ordinary text, because the cell builder below draws from
        // them alone two times in three. The two surrogate halves are separate pieces, so chance
        // can leave them single, reverse them or join them into a valid pair.
        const QList<QString> pieces{QStringLiteral("a"),
                                    QStringLiteral("Zz"),
                                    QString::fromUtf16(u"\u00E9"),
                                    QString::fromUtf16(u"\u6771"),
                                    QString::fromUtf16(u"\U0001F642"),
                                    QString(QChar(0xFEFF)),
                                    QString(QChar(0xD83D)),
                                    QString(QChar(0xDE00)),
                                    QString::fromUtf16(u"\uFFFE"),
                                    QStringLiteral("\t"),
                                    QStringLiteral("\r"),
                                    QStringLiteral("\n"),
                                    QString(QChar(0)),
                                    QString::fromUtf16(u"\u0085"),
                                    QStringLiteral(" ")};
        const QList<QString> keys{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("x"), QString()};
        // A fixed seed, so that a failing round comes up again on the next run.
        QRandomGenerator random(20261219);
        const auto cell = [&] {
            QString text;
            // Gives 0 to 3 pieces. With 0 the cell stays a null string, so empty cells are among
            // the cases.
            const int n = random.bounded(4);
            for (int i = 0; i < n; ++i) {
                // Mostly ordinary text, so that many rows do read back.
                text += random.bounded(3) == 0 ? pieces[random.bounded(pieces.size())]
                                               : pieces[random.bounded(2)];
            }
            return text;
        };
        const QString path = m_dir.filePath(QStringLiteral("random.txt"));
        int exact = 0;
        int inexact = 0;
        for (int round = 0; round < 400; ++round) {
            std::vector<Book> rows;
            // The upper bound is excluded, so a file has one to three rows.
            for (int r = random.bounded(1, 4); r > 0; --r) {
                // C++ does not fix the order in which these arguments are evaluated, so the same
                // seed may place texts in other cells under another compiler. The checks below do
                // not count on particular rows.
                Book b = makeBook(cell(), cell(), cell(), random.bounded(2) == 1, cell());
                const QString key = keys[random.bounded(keys.size())];
                // About one row in four has its key replaced, by chance with one that contradicts
                // the box. The null entry in the list clears the key.
                if (random.bounded(4) == 0) {
                    b.readKey = key;
                }
                rows.push_back(b);
            }
            bool said = false;
            const BookTable table(rows);
            QVERIFY(writeBookListFile(path, table, nullptr, &said));
            const BookListRead read = readBookListFile(path, true);
            // Only a yes is checked here. A no for rows that would have read back passes this
            // test; the tests with fixed rows above check both answers.
            if (said) {
                if (!(read.books == table)) {
                    QFAIL(qPrintable(QStringLiteral("said to read back, but %1 came back as %2")
                                         .arg(describe(table.toBooks()), describe(read.books.toBooks()))));
                }
            }
            (said ? exact : inexact) += 1;
        }
        // Both answers occur, so the comparison above was put to work.
        QVERIFY(exact > 0);
        QVERIFY(inexact > 0);
    }

    // The catalogue's file remembers the last save only while the file on disk is still that save.
    void lastSaveHeldUntilTheFileChanges_data()
    {
        QTest::addColumn<QString>("afterSave");
        QTest::addColumn<bool>("held");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("a load") << "load" << false;
        QTest::newRow("rewritten in place") << "rewrite" << false;
        QTest::newRow("replaced by another file") << "replace" << false;
        QTest::newRow("removed") << "remove" << false;
        QTest::newRow("a save of rows that do not read back") << "inexact" << false;
        QTest::newRow("a failed save") << "fail" << false;
        QTest::newRow("a second exact save") << "save" << true;
    }
    void lastSaveHeldUntilTheFileChanges()
    {
        QFETCH(QString, afterSave);
        QFETCH(bool, held);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quirebooklist.txt"));
        CatalogueFile file(path, dir.filePath(QStringLiteral("lock")));
        // Before the first save there is nothing to hold, even though the object already knows its
        // path.
        QVERIFY(!file.holdsLastSave());
        const std::vector<Book> rows{makeBook("One", "A", "Paperback", true, "g"), makeBook("Two", "B")};
        QString error;
        QVERIFY(file.save(BookTable(rows), &error));
        QVERIFY(file.holdsLastSave());
        if (afterSave == "load") {
            // The load finds exactly the saved rows and still ends the hold, so the hold stands
            // for a save and not for equal contents.
            QCOMPARE(file.load().books.toBooks(), rows);
        } else if (afterSave == "rewrite") {
            QVERIFY(writeBytes(path, "One\tA\tPaperback\t1\tg\nTwo\tB\t\t1\tmore\n"));
        } else if (afterSave == "replace") {
            const QString other = dir.filePath(QStringLiteral("other.txt"));
            // The new file has the same bytes as the saved one, so equal bytes alone must not keep
            // the hold. The copy is made before the removal, and the removal is needed because
            // QFile::rename does not replace an existing file.
            QVERIFY(writeBytes(other, readBytes(path)));
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(other, path));
        } else if (afterSave == "remove") {
            QVERIFY(QFile::remove(path));
        } else if (afterSave == "inexact") {
            std::vector<Book> odd = rows;
            // A key of x cannot be written as it is. The save itself succeeds, but what it wrote
            // is not these rows, so nothing is held.
            odd[1].readKey = QStringLiteral("x");
            QVERIFY(file.save(BookTable(odd), &error));
        } else if (afterSave == "fail") {
            // The limit object lives until the end of this branch, around the save that has to
            // fail. Fifty rows of about 20 bytes each are far more than it lets through, and isSet
            // is checked first because without the limit the save would have no reason to fail.
            const FileSizeLimit limit(16);
            QVERIFY(limit.isSet());
            QVERIFY(!file.save(BookTable(std::vector<Book>(50, rows[0])), &error));
        } else if (afterSave == "save") {
            // Saves different rows from the first time, so the hold must move on to the newest
            // save.
            QVERIFY(file.save(BookTable({rows[1]}), &error));
        }
        QCOMPARE(file.holdsLastSave(), held);
    }

    // A read begun ahead of the load is what the load finds, as if it had read the file then; the load
    // after it reads the file anew.
    void readBegunAheadIsTheLoad_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::newRow("a list of many blocks") << generatedList(20000) << int(BookListRead::Ok);
        QTest::newRow("one line") << QByteArray("Emma\tAusten, Jane\tPaperback\t1\t\n")
                                  << int(BookListRead::Ok);
        // The file is left out because of the status. An empty byte array alone would have
        // produced an empty file, which is a different case.
        QTest::newRow("no file") << QByteArray() << int(BookListRead::Missing);
        // The length is given because of the NULs at the end, and the literal is split because E
        // would be read as a further hex digit of \x7F.
        QTest::newRow("not text") << QByteArray("\x7F"
                                                "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                                16)
                                  << int(BookListRead::NotText);
    }
    void readBegunAheadIsTheLoad()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quirebooklist.txt"));
        if (status != BookListRead::Missing) {
            QVERIFY(writeBytes(path, bytes));
        }
        // Loads in the ordinary way and serves as the reference. It shares the lock file with the
        // object below but is not asked to lock, so the other one can take the lock.
        CatalogueFile plain(path, dir.filePath(QStringLiteral("lock")));
        const BookListRead expected = plain.load();
        QCOMPARE(int(expected.status), status);

        CatalogueFile early(path, dir.filePath(QStringLiteral("lock")));
        QCOMPARE(early.lock(), CatalogueFile::Lock::Taken);
        // The load follows at once, so the read may still be running when its result is asked for,
        // above all with the list of 20000 lines. The load has to wait for it and hand over the
        // complete rows.
        early.startLoading();
        const BookListRead read = early.load();
        QCOMPARE(int(read.status), status);
        QVERIFY2(read.books == expected.books, qPrintable(describe(read.books.toBooks())));
        // A load also settles whether writing is blocked, so the early read must leave the same
        // reason behind as the ordinary one, for a missing file and for one that is not text too.
        QCOMPARE(early.writeBlockedReason(), plain.writeBlockedReason());

        // The early result may be used once. After this write, which creates the file in the case
        // that had none, a second load must give the new row and not the earlier read again.
        const QByteArray changed = "Persuasion\tAusten, Jane\tHardback\t0\tg\n";
        QVERIFY(writeBytes(path, changed));
        QCOMPARE(early.load().books.toBooks(),
                 std::vector<Book>{makeBook("Persuasion", "Austen, Jane", "Hardback", false, "g")});
    }
};

// Needs no windows, so the tests run under a QCoreApplication. The moc file has to be included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(ListReadingTest)
#include "tst_listreading.moc"
