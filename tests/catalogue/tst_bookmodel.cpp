#include "catalogue/BookListFile.h"
#include "catalogue/BookModel.h"
#include "catalogue/ColumnSort.h"
#include "catalogue/ListLineCodec.h"
#include "catalogue/SearchState.h"
#include "support/TestBooks.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <numeric>

class BookModelTest : public QObject
{
    Q_OBJECT

private slots:
    void passesTheModelTester()
    {
        BookModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setBooks(BookTable({makeBook("a", "b"), makeBook("c", "d")}));
        model.appendBook(makeBook("e", "f"));
        model.setData(model.index(1, TitleColumn), "changed");
        model.setData(model.index(0, ReadColumn), Qt::Checked, Qt::CheckStateRole);
        model.removeBook(0);
        model.sortRows(SortHeading::Title, Descending);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void columnsEditAsTheTableSays_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("title") << int(TitleColumn) << true << false;
        QTest::newRow("authors") << int(AuthorsColumn) << true << false;
        QTest::newRow("medium") << int(MediumColumn) << true << false;
        QTest::newRow("read box") << int(ReadColumn) << false << true;
        QTest::newRow("read key") << int(ReadKeyColumn) << false << false;
        QTest::newRow("gist") << int(GistColumn) << true << false;
    }
    void columnsEditAsTheTableSays()
    {
        QFETCH(int, column);
        QFETCH(bool, editable);
        QFETCH(bool, checkable);
        BookModel model;
        model.setBooks(BookTable({makeBook("t", "a")}));
        const Qt::ItemFlags f = model.flags(model.index(0, column));
        QCOMPARE(bool(f & Qt::ItemIsEditable), editable);
        QCOMPARE(bool(f & Qt::ItemIsUserCheckable), checkable);
        QCOMPARE(model.setData(model.index(0, column), "x"), editable);
    }

    void checkingTheBoxKeepsTheKeyInStep()
    {
        BookModel model;
        model.setBooks(BookTable({makeBook("t", "a")}));
        model.setData(model.index(0, ReadColumn), Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(model.book(0).readKey, QStringLiteral("1"));
        QCOMPARE(model.index(0, ReadKeyColumn).data().toString(), QStringLiteral("1"));
        model.setData(model.index(0, ReadColumn), Qt::Unchecked, Qt::CheckStateRole);
        QCOMPARE(model.book(0).readKey, QStringLiteral("0"));
        model.setReadKey(0, QStringLiteral("1"));
        model.syncReadKey(0);
        QCOMPARE(model.book(0).readKey, QStringLiteral("0"));
    }

    void editedTextLosesWhatTheFileCannotHold()
    {
        BookModel model;
        model.setBooks(BookTable({makeBook("t", "a")}));
        model.setData(model.index(0, GistColumn), "line one\nline\ttwo");
        QCOMPARE(model.book(0).gist, QStringLiteral("line one line two"));
        // A pasted NUL would make the saved list read as binary at the next start.
        model.setData(model.index(0, TitleColumn), QString::fromUtf16(u"pasted\0title", 12));
        QCOMPARE(model.book(0).title, QStringLiteral("pasted title"));
    }

    void highlightsOnlyMatchingTitleAndAuthorCells_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<bool>>("row0"); // title, authors, medium, gist
        QTest::addColumn<QList<bool>>("row1");
        QTest::newRow("before the first search") << false << "ton" << QList<bool>{false, false, false, false}
                                                 << QList<bool>{false, false, false, false};
        QTest::newRow("case ignored, title and author")
            << true << "TON" << QList<bool>{true, false, false, false}
            << QList<bool>{false, true, false, false};
        QTest::newRow("empty text") << true << "" << QList<bool>{false, false, false, false}
                                    << QList<bool>{false, false, false, false};
        QTest::newRow("trailing blank matters") << true << "ton " << QList<bool>{true, false, false, false}
                                                << QList<bool>{false, false, false, false};
        QTest::newRow("medium and gist never") << true << "boston" << QList<bool>{true, false, false, false}
                                               << QList<bool>{false, false, false, false};
    }
    void highlightsOnlyMatchingTitleAndAuthorCells()
    {
        QFETCH(bool, active);
        QFETCH(QString, text);
        QFETCH(QList<bool>, row0);
        QFETCH(QList<bool>, row1);
        BookModel model;
        SearchState search{text, active};
        model.setSearchState(&search);
        model.setMatchBackground(QColor(174, 255, 149));
        model.setMatchForeground(QColor(0, 0, 0));
        model.setBooks(BookTable({makeBook("Boston Stories", "Adams", "boston", false, "ton boston"),
                                  makeBook("Other", "Hilton, Ann", "tone", false, "tons")}));
        const int columns[] = {TitleColumn, AuthorsColumn, MediumColumn, GistColumn};
        for (int r = 0; r < 2; ++r) {
            for (int i = 0; i < 4; ++i) {
                const QVariant bg = model.index(r, columns[i]).data(Qt::BackgroundRole);
                const bool green = bg.isValid() && bg.value<QColor>() == QColor(174, 255, 149);
                QCOMPARE(green, (r == 0 ? row0 : row1).at(i));
                // Text on the green is black whatever the theme's text colour; elsewhere the theme's.
                const QVariant fg = model.index(r, columns[i]).data(Qt::ForegroundRole);
                QCOMPARE(fg.isValid(), green);
                if (green) {
                    QCOMPARE(fg.value<QColor>(), QColor(0, 0, 0));
                }
            }
        }
        QVERIFY(!IsSearchMatch(search, model, 2, TitleColumn));
        QVERIFY(!IsSearchMatch(search, model, -1, TitleColumn));
    }

    void columnsAreNamedByTheirCaptions()
    {
        BookModel model;
        const QStringList captions{QStringLiteral("Title"),    QStringLiteral("Author(s)"),
                                   QStringLiteral("Medium"),   QStringLiteral("Read"),
                                   QStringLiteral("Read key"), QStringLiteral("Gist")};
        for (int column = 0; column < BookColumnCount; ++column) {
            QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), captions.at(column));
            QVERIFY(!model.headerData(column, Qt::Vertical).isValid());
            QVERIFY(!model.headerData(column, Qt::Horizontal, Qt::DecorationRole).isValid());
        }
        QVERIFY(!model.headerData(BookColumnCount, Qt::Horizontal).isValid());
    }

    void theReadBoxSaysWhetherTheBookIsRead_data()
    {
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("read") << true << false << "read";
        QTest::newRow("not read") << false << false << "not read";
        QTest::newRow("ticked later") << false << true << "read";
        QTest::newRow("cleared later") << true << true << "not read";
    }
    void theReadBoxSaysWhetherTheBookIsRead()
    {
        QFETCH(bool, read);
        QFETCH(bool, toggle);
        QFETCH(QString, spoken);
        BookModel model;
        model.setBooks(BookTable({makeBook("Emma", "Austen", "paper", read, "a gist")}));
        if (toggle) {
            QVERIFY(model.setData(model.index(0, ReadColumn), read ? Qt::Unchecked : Qt::Checked,
                                  Qt::CheckStateRole));
        }
        QCOMPARE(model.index(0, ReadColumn).data(Qt::AccessibleTextRole).toString(), spoken);
        // The other cells are spoken as they are shown.
        for (const int column : {TitleColumn, AuthorsColumn, MediumColumn, ReadKeyColumn, GistColumn}) {
            QVERIFY(!model.index(0, column).data(Qt::AccessibleTextRole).isValid());
        }
    }

    // Searched in parts on worker threads, a large table gives the row a scan from the top gives: the
    // first match, also when later parts hold matches too or a match sits on a part's edge.
    void firstMatchIsTheTopmost_data()
    {
        QTest::addColumn<QList<int>>("matches");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("inAuthors");
        QTest::newRow("none") << QList<int>{} << 70000 << false;
        QTest::newRow("the first row") << QList<int>{0, 50000} << 70000 << false;
        QTest::newRow("last row of a part") << QList<int>{16383, 16384, 69999} << 70000 << true;
        QTest::newRow("first row of a part") << QList<int>{16384, 32768} << 70000 << false;
        QTest::newRow("only the last row") << QList<int>{69999} << 70000 << true;
        QTest::newRow("late parts first in the list") << QList<int>{65000, 20000, 40000} << 70000 << false;
        QTest::newRow("a small table") << QList<int>{7, 3} << 10 << true;
    }
    void firstMatchIsTheTopmost()
    {
        QFETCH(QList<int>, matches);
        QFETCH(int, rows);
        QFETCH(bool, inAuthors);
        std::vector<Book> books(static_cast<size_t>(rows), makeBook("A plain title", "Some Author"));
        for (const int row : matches) {
            (inAuthors ? books[size_t(row)].authors : books[size_t(row)].title) =
                QStringLiteral("with ZÉBRA inside");
        }
        const long expected = matches.isEmpty() ? -1 : *std::min_element(matches.begin(), matches.end());
        QCOMPARE(firstMatchingRow(QString::fromUtf8("zébra"), BookTable(books)), expected);
    }

    // The scan's rule agrees with the painter's (QString::contains ignoring case) on every cell, the ASCII
    // ones it reads by itself among them.
    void scanAgreesWithThePainter_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII, another case") << "The Hobbit"
                                             << "HOBB";
        QTest::newRow("ASCII at the very end") << "Moby Dick"
                                               << "dick";
        QTest::newRow("ASCII at the very start") << "Emma"
                                                 << "emm";
        QTest::newRow("ASCII, a near miss") << "Emma"
                                            << "emmy";
        QTest::newRow("text longer than the cell") << "Emma"
                                                   << "Emma Woodhouse";
        QTest::newRow("a start that repeats") << "aaab"
                                              << "aab";
        QTest::newRow("punctuation is no letter") << "A[b]"
                                                  << "a{b";
        QTest::newRow("@ and ` are not letters") << "x@y"
                                                 << "x`y";
        QTest::newRow("the Kelvin sign folds to k") << QString::fromUtf8("5 \u212A run") << "k run";
        QTest::newRow("a long s folds to s") << QString::fromUtf8("Mi\u017F\u017Fi") << "miss";
        QTest::newRow("accented cell, ASCII text") << QString::fromUtf8("Caf\u00E9 crème") << "CAF";
        QTest::newRow("accented text, ASCII cell") << "Cafe" << QString::fromUtf8("caf\u00C9");
        QTest::newRow("accented both") << QString::fromUtf8("\u00C9TUDE") << QString::fromUtf8("\u00E9tu");
        QTest::newRow("accented cell, ASCII text across the accents")
            << QString::fromUtf8("Łódź and Kraków") << "KRAK";
        QTest::newRow("accented cell, ASCII text found nowhere") << QString::fromUtf8("naïve") << "nai";
        QTest::newRow("the Kelvin sign among accents") << QString::fromUtf8("Café Kelvin") << "kelvin";
        QTest::newRow("the Kelvin sign ending the cell") << QString::fromUtf8("5 K") << "5 k";
        QTest::newRow("a long s ending the cell") << QString::fromUtf8("Miſ") << "mis";
        QTest::newRow("a letter beside the long s in UTF-8") << QString::fromUtf8("Božs") << "bos";
        QTest::newRow("the Angstrom sign is no a") << QString::fromUtf8("5 Å") << "5 a";
        QTest::newRow("sharp s is no ss") << QString::fromUtf8("Straße") << "strasse";
        QTest::newRow("beyond 16 bits")
            << QString::fromUtf8("a \U0001D538 b") << QString::fromUtf8("\U0001D538 B");
    }
    void scanAgreesWithThePainter()
    {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        const bool expected = cell.contains(text, Qt::CaseInsensitive);
        for (const bool inAuthors : {false, true}) {
            Book b = makeBook("none here", "nobody");
            (inAuthors ? b.authors : b.title) = cell;
            const BookTable rows(std::vector<Book>{makeBook("x", "y"), b});
            QCOMPARE(firstMatchingRow(text, rows), expected ? 1L : -1L);
        }
    }

    void editingARecurringAuthorChangesOneRow()
    {
        // An author who recurs in a loaded file is the same text in several rows; an edit must reach one
        // row only.
        BookModel model;
        model.setBooks(
            BookTable(parseBookList(QStringLiteral("a\tSmith, Ann\t\t0\t\nb\tSmith, Ann\t\t0\t\n"))));
        model.setData(model.index(0, AuthorsColumn), QStringLiteral("Jones, Bo"));
        QCOMPARE(model.book(0).authors, QStringLiteral("Jones, Bo"));
        QCOMPARE(model.book(1).authors, QStringLiteral("Smith, Ann"));
    }

    void aHugeCellIsShownFromItsStartAndKeptWhole()
    {
        // Painting megabytes of one cell froze the window; the cell itself must stay whole for edits and
        // saves.
        const QString huge(5 << 20, u'w');
        BookModel model;
        model.setBooks(
            BookTable({makeBook(huge, QStringLiteral("Author"), QStringLiteral("Paperback"), false, huge)}));
        for (const int column : {TitleColumn, GistColumn}) {
            const QString shown = model.index(0, column).data(Qt::DisplayRole).toString();
            QVERIFY(shown.size() >= 1000);
            QVERIFY(shown.size() < 10000);
            QVERIFY(huge.startsWith(shown));
            QCOMPARE(model.index(0, column).data(Qt::EditRole).toString(), huge);
        }
        QCOMPARE(model.index(0, AuthorsColumn).data(Qt::DisplayRole).toString(), QStringLiteral("Author"));
        QCOMPARE(model.book(0).title, huge);
    }

    // Imported rows follow the catalogue's in one insertion; handed over, all of them leave the model.
    void appendedRowsFollowInOneInsertion_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("appended");
        QTest::newRow("to an empty catalogue") << 0 << 3;
        QTest::newRow("after rows") << 2 << 3;
        QTest::newRow("nothing") << 2 << 0;
        QTest::newRow("more than a block of text") << 1500 << 1500;
    }
    void appendedRowsFollowInOneInsertion()
    {
        QFETCH(int, before);
        QFETCH(int, appended);
        std::vector<Book> books;
        for (int i = 0; i < before + appended; ++i) {
            books.push_back(makeBook(QStringLiteral("Title %1").arg(i),
                                     QStringLiteral("Author %1").arg(i % 9), "Paperback", i % 2 == 1,
                                     QString(i % 40, u'g')));
        }
        BookModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setBooks(BookTable(std::vector<Book>(books.begin(), books.begin() + before)));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.appendBooks(BookTable(std::vector<Book>(books.begin() + before, books.end())));
        QCOMPARE(inserted.size(), appended > 0 ? 1 : 0);
        if (appended > 0) {
            QCOMPARE(inserted.at(0).at(1).toInt(), before);
            QCOMPARE(inserted.at(0).at(2).toInt(), before + appended - 1);
        }
        QCOMPARE(model.rowCount(), before + appended);
        QCOMPARE(model.books().toBooks(), books);
        const BookTable taken = model.takeBooks();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(taken.toBooks(), books);
    }

    // A sort is a change of layout: the persistent indexes (a view's selection and current cell, an
    // assistive tool's cells) follow their books to their new rows; no cell is said to have changed.
    void sortMovesPersistentIndexesWithTheirRows_data()
    {
        QTest::addColumn<int>("heading");
        QTest::addColumn<int>("direction");
        QTest::newRow("title") << int(SortHeading::Title) << Ascending;
        QTest::newRow("author, descending") << int(SortHeading::Author) << Descending;
        QTest::newRow("read") << int(SortHeading::Read) << Ascending;
    }
    void sortMovesPersistentIndexesWithTheirRows()
    {
        QFETCH(int, heading);
        QFETCH(int, direction);
        BookModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setBooks(BookTable({makeBook("d", "Y", "", true), makeBook("b", "Z"),
                                  makeBook("c", "X", "", true), makeBook("a", "Y")}));
        QList<QPersistentModelIndex> held;
        for (int row = 0; row < model.rowCount(); ++row) {
            held.append(QPersistentModelIndex(model.index(row, row % 2 == 0 ? TitleColumn : AuthorsColumn)));
        }
        QList<QString> titles;
        for (int row = 0; row < model.rowCount(); ++row) {
            titles.append(model.book(row).title);
        }
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy aboutToChange(&model, &QAbstractItemModel::layoutAboutToBeChanged);
        QSignalSpy layoutChanged(&model, &QAbstractItemModel::layoutChanged);
        const quint64 revision = model.revision();
        model.sortRows(SortHeading(heading), direction);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(aboutToChange.size(), 1);
        QCOMPARE(layoutChanged.size(), 1);
        QCOMPARE(layoutChanged.at(0).at(1).value<QAbstractItemModel::LayoutChangeHint>(),
                 QAbstractItemModel::VerticalSortHint);
        QVERIFY(model.revision() != revision);
        QList<int> rows;
        for (int k = 0; k < held.size(); ++k) {
            QVERIFY(held[k].isValid());
            QCOMPARE(held[k].column(), k % 2 == 0 ? TitleColumn : AuthorsColumn);
            QCOMPARE(model.book(held[k].row()).title, titles[k]);
            rows.append(held[k].row());
        }
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, (QList<int>{0, 1, 2, 3}));
    }

    // A sort's memory is kept for the sorts that follow it, and given back by any other change of the rows
    // or a few seconds without a sort.
    void sortMemoryGoesBackUnlessASortFollows_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("held");
        QTest::newRow("another sort") << "sort" << true;
        QTest::newRow("an edit") << "edit" << false;
        QTest::newRow("a book added") << "append" << false;
        QTest::newRow("a book removed") << "remove" << false;
        QTest::newRow("the rows reset") << "reset" << false;
        QTest::newRow("new books") << "setBooks" << false;
    }
    void sortMemoryGoesBackUnlessASortFollows()
    {
        QFETCH(QString, then);
        QFETCH(bool, held);
        BookModel model;
        model.setBooks(BookTable({makeBook("b", "x"), makeBook("a", "y"), makeBook("c", "z")}));
        model.sortRows(SortHeading::Title, Ascending);
        QVERIFY(model.sortScratchHeld() > 0);
        if (then == "sort") {
            model.sortRows(SortHeading::Author, Descending);
        } else if (then == "edit") {
            model.setCellText(0, TitleColumn, QStringLiteral("d"));
        } else if (then == "append") {
            model.appendBook(makeBook("e", "w"));
        } else if (then == "remove") {
            model.removeBook(1);
        } else if (then == "reset") {
            model.resetRows();
        } else {
            model.setBooks(BookTable({makeBook("f", "v")}));
        }
        QCOMPARE(model.sortScratchHeld() > 0, held);
    }

    void sortMemoryGoesBackWhenNoSortFollows()
    {
        BookModel model;
        model.setBooks(BookTable({makeBook("b", "x"), makeBook("a", "y")}));
        model.sortRows(SortHeading::Title, Ascending);
        QVERIFY(model.sortScratchHeld() > 0);
        QTest::qWait(BookModel::scratchKeptMs / 2);
        QVERIFY(model.sortScratchHeld() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(model.sortScratchHeld(), size_t(0), BookModel::scratchKeptMs * 2);
    }
};

QTEST_GUILESS_MAIN(BookModelTest)
#include "tst_bookmodel.moc"
