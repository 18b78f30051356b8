// The catalogue's row table: every cell reads back as it was put, whatever the edits, moves and blocks.

#include "catalogue/BookTable.h"
#include "support/TestBooks.h"

#include <QTest>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {
constexpr int textColumns[] = {TitleColumn, AuthorsColumn, MediumColumn, ReadKeyColumn, GistColumn};

// A book's text cell, to change it as the table's is changed.
QString& cellOf(Book& book, int column)
{
    return const_cast<QString&>(bookCell(book, column));
}

Book withKey(Book book, const QString& key)
{
    book.readKey = key;
    return book;
}

// A few rows unlike each other, to stand around the row under test.
std::vector<Book> neighbours()
{
    return {makeBook("Emma", "Austen, Jane", "Paperback", true, "Matchmaking"),
            makeBook(QString::fromUtf8("東京物語"), QString::fromUtf8("Ōe"), "", false,
                     QString::fromUtf8("🙂")),
            withKey(makeBook("Odd", "Key", "Scroll", false, "g"), QStringLiteral("later"))};
}

// Whether every cell, box and copy of the table is that of the books, in their order.
bool holdsExactly(const BookTable& table, const std::vector<Book>& books)
{
    if (table.size() != books.size() || table.empty() != books.empty()) {
        qWarning("%zu rows, expected %zu", table.size(), books.size());
        return false;
    }
    for (size_t row = 0; row < books.size(); ++row) {
        for (const int column : textColumns) {
            if (table.text(row, column) != bookCell(books[row], column)) {
                qWarning("row %zu, column %d: \"%s\", expected \"%s\"", row, column,
                         qPrintable(table.text(row, column).left(60)),
                         qPrintable(bookCell(books[row], column).left(60)));
                return false;
            }
        }
        if (table.read(row) != books[row].read || table.view(row).read != books[row].read) {
            qWarning("row %zu: read box %d, expected %d", row, int(table.read(row)), int(books[row].read));
            return false;
        }
        if (!table.cell(row, ReadColumn).empty() || !(table.book(row) == books[row])) {
            qWarning("row %zu: the copy of the row differs", row);
            return false;
        }
    }
    return table.toBooks() == books;
}

BookTable appendedOneByOne(const std::vector<Book>& books)
{
    BookTable table;
    for (const Book& b : books) {
        table.append(b);
    }
    return table;
}

QString repeated(const QString& piece, qsizetype units)
{
    QString text;
    while (text.size() < units) {
        text += piece;
    }
    text.truncate(units);
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        text.chop(1); // a pair is never cut in half
    }
    return text;
}

// Rows enough that their texts take several blocks, each row with texts of its own.
std::vector<Book> manyRows(int count, qsizetype gistUnits)
{
    std::vector<Book> books;
    for (int i = 0; i < count; ++i) {
        books.push_back(makeBook(QStringLiteral("Title %1").arg(i), QStringLiteral("Author %1").arg(i % 17),
                                 i % 3 == 0 ? QString() : QStringLiteral("Medium"), i % 2 == 0,
                                 repeated(QString::number(i) + u' ', gistUnits)));
    }
    return books;
}

// Tables of this one row are compared with tables of rows that differ from it in one thing.
Book comparedBook()
{
    return makeBook("Title", "Author", QString(), true, "Gist");
}

const QChar highSurrogate(0xD83D);
const QChar lowSurrogate(0xDE00);
} // namespace

class BookTableTest : public QObject
{
    Q_OBJECT

private slots:
    // Each book among other rows, appended one by one and made from the whole list at once.
    void everyCellReadsBack_data()
    {
        QTest::addColumn<Book>("book");
        QTest::newRow("plain") << makeBook("Dune", "Herbert, Frank", "E-book", true, "Sand");
        QTest::newRow("every cell empty") << makeBook("", "", "", false, "");
        QTest::newRow("cells never set") << Book{};
        QTest::newRow("empty cells between full ones") << makeBook("", "Author", "", true, "");
        QTest::newRow("only the gist") << makeBook("", "", "", false, "just a gist");
        QTest::newRow("pairs beyond 16 bits in every cell")
            << makeBook(QString::fromUtf8("📚 Books"), QString::fromUcs4(U"\U00010400\U00010428"),
                        QString::fromUtf8("𝄞"), true, QString::fromUtf8("end 🙂"));
        QTest::newRow("a read key of a word") << withKey(makeBook("T", "A", "M", true, "G"), "yes");
        QTest::newRow("an empty read key") << withKey(makeBook("T", "A", "M", true, "G"), "");
        QTest::newRow("key 1, box clear") << withKey(makeBook("T", "A", "M", false, "G"), "1");
        QTest::newRow("key 0, box set") << withKey(makeBook("T", "A", "M", true, "G"), "0");
        QTest::newRow("a NUL and line breaks") << makeBook(QString(QChar(0)), "a\tb", "c\nd", false, "e\rf");
    }
    void everyCellReadsBack()
    {
        QFETCH(Book, book);
        std::vector<Book> books = neighbours();
        books.insert(books.begin() + 1, book);
        books.push_back(book);
        QVERIFY(holdsExactly(appendedOneByOne(books), books));
        QVERIFY(holdsExactly(BookTable(books), books));
        BookTable table;
        QVERIFY(holdsExactly(table, {}));
    }

    // The table holds well-formed UTF-8: a lone half of a pair is U+FFFD, as the file would hold it, and
    // halves in neighbouring cells stay in their cells, not joined across the edge.
    void loneHalvesOfPairsAreReplaced()
    {
        const QChar high(0xD83D);
        const QChar low(0xDE42);
        BookTable table;
        table.append(makeBook(QStringLiteral("a") + high, low + QStringLiteral("b"), QString(high), false,
                              QString(low)));
        const QString replacement(QChar(0xFFFD));
        QVERIFY(holdsExactly(table,
                             {makeBook(QStringLiteral("a") + replacement, replacement + QStringLiteral("b"),
                                       replacement, false, replacement)}));
        table.setCell(0, TitleColumn, QString(low) + high);
        QCOMPARE(table.text(0, TitleColumn), replacement + replacement);
    }

    // An edit writes the row anew; the other rows' texts stay where they are and as they were.
    void anEditRewritesItsRowOnly_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keyBefore");
        QTest::newRow("title") << int(TitleColumn) << "A new title"
                               << "0";
        QTest::newRow("title emptied") << int(TitleColumn) << ""
                                       << "0";
        QTest::newRow("authors, longer") << int(AuthorsColumn) << repeated("Smith, Ann; ", 500) << "0";
        QTest::newRow("medium") << int(MediumColumn) << QString::fromUtf8("Hörbuch 🎧") << "word";
        QTest::newRow("gist past a block") << int(GistColumn) << repeated("g", 40000) << "0";
        QTest::newRow("read key to a word") << int(ReadKeyColumn) << "maybe"
                                            << "0";
        QTest::newRow("read key from a word to another") << int(ReadKeyColumn) << "other"
                                                         << "word";
        QTest::newRow("read key from a word to 1") << int(ReadKeyColumn) << "1"
                                                   << "word";
        QTest::newRow("read key 1 on a row whose key is 0") << int(ReadKeyColumn) << "1"
                                                            << "0";
    }
    void anEditRewritesItsRowOnly()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, keyBefore);
        std::vector<Book> books = neighbours();
        books.push_back(
            withKey(makeBook("Middle", "Writer", "Hardcover", false, "the middle gist"), keyBefore));
        books.push_back(makeBook("Last", "", "Paperback", true, ""));
        BookTable table(books);
        std::vector<std::vector<const void*>> places; // where each cell's text lies, not what it says
        for (size_t row = 0; row < books.size(); ++row) {
            places.emplace_back();
            for (const int c : textColumns) {
                places.back().push_back(table.cell(row, c).data());
            }
        }
        table.setCell(3, column, text);
        cellOf(books[3], column) = text;
        QVERIFY(holdsExactly(table, books));
        for (size_t row = 0; row < books.size(); ++row) {
            for (size_t c = 0; c < std::size(textColumns) && row != 3; ++c) {
                QCOMPARE(static_cast<const void*>(table.cell(row, textColumns[c]).data()), places[row][c]);
            }
        }
        // A second edit of the same row, from one of its own cells.
        table.setCell(3, TitleColumn, table.text(3, GistColumn));
        books[3].title = books[3].gist;
        QVERIFY(holdsExactly(table, books));
        // The box is the row's own and leaves its texts alone.
        table.setRead(3, !books[3].read);
        books[3].read = !books[3].read;
        QVERIFY(holdsExactly(table, books));
    }

    // A key that is not the box's "0" or "1" is kept as text, also through edits of the other cells.
    void aReadKeyOtherThanTheBoxsIsKeptAsText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("read");
        QTest::newRow("a word") << "read" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("two digits") << "01" << true;
        QTest::newRow("a blank after 1") << "1 " << true;
        QTest::newRow("a blank before 0") << " 0" << false;
        QTest::newRow("a digit one of another script") << QString::fromUtf8("١") << true;
        QTest::newRow("a pair beyond 16 bits") << QString::fromUtf8("🙂") << false;
    }
    void aReadKeyOtherThanTheBoxsIsKeptAsText()
    {
        QFETCH(QString, key);
        QFETCH(bool, read);
        std::vector<Book> books = neighbours();
        books.push_back(withKey(makeBook("Title", "Author", "Medium", read, "Gist"), key));
        BookTable table = appendedOneByOne(books);
        QVERIFY(holdsExactly(table, books));
        table.setCell(3, MediumColumn, QStringLiteral("Other medium"));
        books[3].medium = QStringLiteral("Other medium");
        QVERIFY(holdsExactly(table, books));
        // From a plain key to this one and back.
        table.setCell(0, ReadKeyColumn, key);
        books[0].readKey = key;
        QVERIFY(holdsExactly(table, books));
        table.setCell(0, ReadKeyColumn, QStringLiteral("0"));
        books[0].readKey = QStringLiteral("0");
        QVERIFY(holdsExactly(table, books));
    }

    // The rows of the second table follow the first's, texts and all, and later rows and edits go on.
    void appendingATableKeepsOrderAndTexts_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("gistUnits");
        QTest::newRow("to an empty table") << 0 << 3 << 5;
        QTest::newRow("an empty table") << 3 << 0 << 5;
        QTest::newRow("small tables") << 3 << 2 << 5;
        QTest::newRow("tables of several blocks") << 900 << 700 << 100;
    }
    void appendingATableKeepsOrderAndTexts()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, gistUnits);
        const std::vector<Book> all = manyRows(first + second, gistUnits);
        std::vector<Book> books(all.begin(), all.begin() + first);
        const std::vector<Book> later(all.begin() + first, all.end());
        BookTable table = appendedOneByOne(books);
        BookTable other(later);
        table.append(std::move(other));
        books.insert(books.end(), later.begin(), later.end());
        QVERIFY(holdsExactly(table, books));
        QVERIFY(other.empty());

        const Book added = makeBook("Added", "After", "", true, repeated("x", 1000));
        table.append(added);
        books.push_back(added);
        table.setCell(books.size() / 2, AuthorsColumn, QStringLiteral("Edited"));
        books[books.size() / 2].authors = QStringLiteral("Edited");
        QVERIFY(holdsExactly(table, books));
    }

    void reorder_data()
    {
        QTest::addColumn<std::vector<std::uint32_t>>("order");
        QTest::newRow("as they stand") << std::vector<std::uint32_t>{0, 1, 2, 3, 4};
        QTest::newRow("reversed") << std::vector<std::uint32_t>{4, 3, 2, 1, 0};
        QTest::newRow("turned by one") << std::vector<std::uint32_t>{1, 2, 3, 4, 0};
        QTest::newRow("two swapped") << std::vector<std::uint32_t>{0, 3, 2, 1, 4};
    }
    void reorder()
    {
        QFETCH(std::vector<std::uint32_t>, order);
        std::vector<Book> books = neighbours();
        books.push_back(makeBook("Four", "", "", true, ""));
        books.push_back(withKey(makeBook("Five", "F", "M", false, repeated("five ", 40000)), "x"));
        BookTable table(books);
        table.setCell(1, GistColumn, QStringLiteral("edited before the move"));
        books[1].gist = QStringLiteral("edited before the move");
        table.reorder(order);
        std::vector<Book> moved;
        for (const std::uint32_t from : order) {
            moved.push_back(books[from]);
        }
        QVERIFY(holdsExactly(table, moved));
        // The rows moved, their texts did not: an edit after the move reaches the moved row.
        table.setCell(0, TitleColumn, QStringLiteral("first after the move"));
        moved[0].title = QStringLiteral("first after the move");
        QVERIFY(holdsExactly(table, moved));
    }

    void remove_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("row");
        QTest::newRow("the first") << 4 << 0;
        QTest::newRow("one in the middle") << 4 << 2;
        QTest::newRow("the last") << 4 << 3;
        QTest::newRow("the only one") << 1 << 0;
    }
    void remove()
    {
        QFETCH(int, rows);
        QFETCH(int, row);
        std::vector<Book> books = manyRows(rows, 8);
        BookTable table(books);
        table.remove(size_t(row));
        books.erase(books.begin() + row);
        QVERIFY(holdsExactly(table, books));
        const Book added = makeBook("After the removal", "A", "M", true, "G");
        table.append(added);
        books.push_back(added);
        QVERIFY(holdsExactly(table, books));
    }

    // A copy is equal and its own: edits on either side leave the other as it was.
    void copiesAreEqualAndApart()
    {
        std::vector<Book> books = manyRows(1200, 40);
        books[5].readKey = QStringLiteral("kept");
        BookTable table(books);
        table.setCell(7, TitleColumn, QStringLiteral("edited"));
        books[7].title = QStringLiteral("edited");

        const BookTable copy(table);
        QVERIFY(copy == table);
        QVERIFY(holdsExactly(copy, books));
        BookTable assigned;
        assigned.append(makeBook("to be replaced", "", "", false, ""));
        assigned = table;
        QVERIFY(assigned == table);
        auto& self = assigned;
        assigned = self;
        QVERIFY(holdsExactly(assigned, books));

        std::vector<Book> changed = books;
        assigned.setCell(0, GistColumn, QStringLiteral("only in the copy"));
        assigned.append(makeBook("appended to the copy", "", "", false, ""));
        changed[0].gist = QStringLiteral("only in the copy");
        changed.push_back(makeBook("appended to the copy", "", "", false, ""));
        QVERIFY(holdsExactly(assigned, changed));
        QVERIFY(holdsExactly(table, books));
        QVERIFY(holdsExactly(copy, books));
        QVERIFY(!(assigned == table));

        const BookTable empty;
        QVERIFY(BookTable(empty) == empty);
        QVERIFY(BookTable(std::vector<Book>{}) == empty);
        QVERIFY(!(empty == table));
    }

    // Tables differ when any one thing of one row differs; tables of equal rows are equal however
    // their texts came to be where they are.
    void equality_data()
    {
        QTest::addColumn<Book>("other");
        QTest::addColumn<bool>("equal");
        const Book base = comparedBook();
        QTest::newRow("the same") << base << true;
        QTest::newRow("null and empty texts alike")
            << makeBook("Title", "Author", QStringLiteral(""), true, "Gist") << true;
        Book b = base;
        b.title = QStringLiteral("title");
        QTest::newRow("title in another case") << b << false;
        b = base;
        b.authors += u' ';
        QTest::newRow("authors with a blank more") << b << false;
        b = base;
        b.medium = QStringLiteral("Medium");
        QTest::newRow("medium") << b << false;
        b = base;
        b.read = false;
        QTest::newRow("the box alone") << b << false;
        QTest::newRow("the key alone") << withKey(base, "0") << false;
        QTest::newRow("a key of a word") << withKey(base, "x") << false;
        b = base;
        b.gist = QStringLiteral("Gist") + lowSurrogate;
        QTest::newRow("gist with a half pair more") << b << false;
    }
    void equality()
    {
        QFETCH(Book, other);
        QFETCH(bool, equal);
        const Book base = comparedBook();
        const BookTable one(std::vector<Book>{neighbours()[0], base});
        // Written at another place: appended after an edit that left old texts behind.
        BookTable two;
        two.append(makeBook("placeholder", "", "", false, ""));
        two.setCell(0, TitleColumn, QStringLiteral("moved on"));
        two.append(other);
        two.remove(0);
        BookTable oneRow;
        oneRow.append(base);
        QCOMPARE(oneRow == two, equal);
        QCOMPARE(two == oneRow, equal);
        QVERIFY(!(one == two));
        two.reorder({0});
        QCOMPARE(oneRow == two, equal);
    }

    // Texts of many rows past one block, and cells each larger than a block, alone or among others.
    void textsPastOneBlock_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("gistUnits");
        QTest::addColumn<int>("hugeRow");
        QTest::addColumn<int>("hugeUnits");
        QTest::addColumn<QString>("piece");
        const QString mixed = QString::fromUtf8("Huge ✓ 🙂 ");
        // A block holds 65,536 bytes at least: an ASCII cell's units are its bytes.
        const QString ascii = QStringLiteral("Huge block ");
        QTest::newRow("rows past one block") << 800 << 60 << -1 << 0 << mixed;
        QTest::newRow("one cell of a whole block") << 3 << 10 << 1 << 65536 << ascii;
        QTest::newRow("one cell a byte past a block") << 3 << 10 << 1 << 65537 << ascii;
        QTest::newRow("a huge cell first") << 3 << 10 << 0 << 100000 << mixed;
        QTest::newRow("a huge cell as the last of many rows") << 600 << 50 << 599 << 70000 << mixed;
        QTest::newRow("a huge cell amid many rows") << 800 << 60 << 400 << 50000 << mixed;
    }
    void textsPastOneBlock()
    {
        QFETCH(int, rows);
        QFETCH(int, gistUnits);
        QFETCH(int, hugeRow);
        QFETCH(int, hugeUnits);
        QFETCH(QString, piece);
        std::vector<Book> books = manyRows(rows, gistUnits);
        if (hugeRow >= 0) {
            books[size_t(hugeRow)].title = repeated(piece, hugeUnits);
        }
        const BookTable appended = appendedOneByOne(books);
        QVERIFY(holdsExactly(appended, books));
        QVERIFY(holdsExactly(BookTable(books), books));
        QVERIFY(appended == BookTable(books));
        // And grown further by edits, each of which writes its row anew.
        BookTable edited = appended;
        for (size_t row = 0; row < books.size(); row += 7) {
            books[row].gist += repeated(QStringLiteral("more "), 300);
            edited.setCell(row, GistColumn, books[row].gist);
        }
        QVERIFY(holdsExactly(edited, books));
    }

    // A row's texts are counted in 32 bits: more is refused before anything is asked of the memory, and
    // the table stays as it was.
    void textsPastTheLimitAreRefused()
    {
        BookTable table(neighbours());
        QVERIFY_THROWS_EXCEPTION(std::length_error, table.reserveText(size_t(1) << 32));
        QVERIFY(holdsExactly(table, neighbours()));
    }

    // Each edit of a row writes its texts anew and leaves the old ones behind; once those outweigh what
    // the rows hold, the blocks are written anew, so that edits never pile up: every row then sits
    // elsewhere, with the same texts.
    void textsLeftBehindAreGivenBack()
    {
        std::vector<Book> books = manyRows(50, 20);
        books[10].gist = repeated(QStringLiteral("a long gist "), 800000);
        BookTable table(books);
        const char* const firstTitle = table.cell(0, TitleColumn).data();
        int edits = 0;
        while (table.cell(0, TitleColumn).data() == firstTitle && edits < 10) {
            books[10].title = QStringLiteral("Edited %1").arg(++edits);
            table.setCell(10, TitleColumn, books[10].title);
            QVERIFY(holdsExactly(table, books));
        }
        QCOMPARE(edits, 3); // the first two leave less behind than is worth a rewrite
        table.remove(10);
        books.erase(books.begin() + 10);
        QVERIFY(holdsExactly(table, books));
    }
};

QTEST_GUILESS_MAIN(BookTableTest)
#include "tst_booktable.moc"
