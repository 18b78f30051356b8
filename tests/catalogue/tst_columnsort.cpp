#include "catalogue/ColumnSort.h"
#include "support/TestBooks.h"

#include <QTest>

namespace {
// "title|authors|medium|read" per row, to compare whole tables at a glance.
QStringList describe(const std::vector<Book>& rows)
{
    QStringList out;
    for (const Book& b : rows) {
        out << QStringList{b.title, b.authors, b.medium, b.read ? "1" : "0"}.join('|');
    }
    return out;
}

std::vector<Book> table(const QStringList& described)
{
    std::vector<Book> rows;
    for (const QString& d : described) {
        const QStringList f = d.split('|');
        rows.push_back(makeBook(f.value(0), f.value(1), f.value(2), f.value(3) == "1"));
    }
    return rows;
}
} // namespace

class ColumnSortTest : public QObject
{
    Q_OBJECT

private slots:
    void headingOrders_data()
    {
        QTest::addColumn<int>("heading");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");

        const int title = int(SortHeading::Title), author = int(SortHeading::Author),
                  medium = int(SortHeading::Medium), read = int(SortHeading::Read);

        QTest::newRow("titles, case ignored") << title << Ascending << QStringList{"b||", "A||", "c||"}
                                              << QStringList{"A|||0", "b|||0", "c|||0"};
        QTest::newRow("titles descending") << title << Descending << QStringList{"b||", "A||", "c||"}
                                           << QStringList{"c|||0", "b|||0", "A|||0"};
        QTest::newRow("authors: one run despite case")
            << author << Ascending << QStringList{"Zeta|Smith", "Alpha|smith", "Beta|Brown"}
            << QStringList{"Beta|Brown||0", "Alpha|smith||0", "Zeta|Smith||0"};
        QTest::newRow("medium then title")
            << medium << Ascending
            << QStringList{"p3||paperback", "h2||hardcover", "p1||paperback", "h1||hardcover",
                           "p2||paperback"}
            << QStringList{"h1||hardcover|0", "h2||hardcover|0", "p1||paperback|0", "p2||paperback|0",
                           "p3||paperback|0"};
        QTest::newRow("medium descending")
            << medium << Descending
            << QStringList{"p3||paperback", "h2||hardcover", "p1||paperback", "h1||hardcover",
                           "p2||paperback"}
            << QStringList{"p3||paperback|0", "p2||paperback|0", "p1||paperback|0", "h2||hardcover|0",
                           "h1||hardcover|0"};
        QTest::newRow("read, then author, then title; an author in both blocks")
            << read << Ascending
            << QStringList{"z|Smith||1", "b|Adams||0", "a|Smith||0", "y|Smith||1", "c|Adams||1", "x|Brown||0"}
            << QStringList{"b|Adams||0", "x|Brown||0", "a|Smith||0",
                           "c|Adams||1", "y|Smith||1", "z|Smith||1"};
        QTest::newRow("read descending")
            << read << Descending
            << QStringList{"z|Smith||1", "b|Adams||0", "a|Smith||0", "y|Smith||1", "c|Adams||1", "x|Brown||0"}
            << QStringList{"z|Smith||1", "y|Smith||1", "c|Adams||1",
                           "a|Smith||0", "x|Brown||0", "b|Adams||0"};
        // The last unread author and the first read author are the same: the runs of the second pass
        // end where the read key changes, so no book crosses into the other block.
        QTest::newRow("read: same author across the block boundary")
            << read << Ascending << QStringList{"b|Smith||1", "d|Smith||0", "a|Smith||1", "c|Smith||0"}
            << QStringList{"c|Smith||0", "d|Smith||0", "a|Smith||1", "b|Smith||1"};
        QTest::newRow("media differing in case form one group")
            << medium << Ascending << QStringList{"b||PAPERBACK", "c||hardcover", "a||Paperback"}
            << QStringList{"c||hardcover|0", "a||Paperback|0", "b||PAPERBACK|0"};
        QTest::newRow("titles sharing a long prefix")
            << title << Ascending
            << QStringList{"The Collected Stories of Bb", "the collected stories of ba",
                           "The Collected Stories"}
            << QStringList{"The Collected Stories|||0", "the collected stories of ba|||0",
                           "The Collected Stories of Bb|||0"};
        // U+10400 and U+10428 are one letter in upper and lower case, outside the 16-bit range.
        QTest::newRow("supplementary letters fold equal")
            << author << Ascending
            << QStringList{QString("z|") + QString::fromUcs4(U"\U00010400x"), "m|Able",
                           QString("a|") + QString::fromUcs4(U"\U00010428x")}
            << QStringList{"m|Able||0", QString("a|") + QString::fromUcs4(U"\U00010428x") + "||0",
                           QString("z|") + QString::fromUcs4(U"\U00010400x") + "||0"};
        QTest::newRow("one row") << read << Ascending << QStringList{"only|one|m|1"}
                                 << QStringList{"only|one|m|1"};
        QTest::newRow("empty table") << author << Ascending << QStringList{} << QStringList{};
    }
    void headingOrders()
    {
        QFETCH(int, heading);
        QFETCH(int, direction);
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        std::vector<Book> rows = table(input);
        SortState state;
        sortByHeading(rows, state, SortHeading(heading), direction);
        QCOMPARE(describe(rows), expected);
        QVERIFY(state.LB2.empty());
        QCOMPARE(state.direction, Ascending);
        for (const Book& b : rows) {
            QCOMPARE(b.readKey, b.read ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }

    void sortKeepsGistWithItsBook()
    {
        std::vector<Book> rows = table({"b|X", "a|X"});
        rows[0].gist = "gist of b";
        rows[1].gist = "gist of a";
        SortState state;
        sortByHeading(rows, state, SortHeading::Author, Ascending);
        QCOMPARE(rows[0].title, QStringLiteral("a"));
        QCOMPARE(rows[0].gist, QStringLiteral("gist of a"));
        QCOMPARE(rows[1].gist, QStringLiteral("gist of b"));
    }

    void runCopiesRebuildTheBoxFromTheKey()
    {
        std::vector<Book> rows = table({"a|X||1", "b|X||0"});
        SortState state;
        CopyRunToLB2(rows, state, 0, 1);
        QCOMPARE(state.LB2.size(), size_t(2));
        QCOMPARE(state.LB2[0][ScratchReadKey], QStringLiteral("1"));
        std::swap(state.LB2[0], state.LB2[1]);
        CopyLB2ToRun(rows, state, 0, 1);
        QVERIFY(state.LB2.empty());
        QCOMPARE(describe(rows), (QStringList{"b|X||0", "a|X||1"}));
    }

    void equalRowsKeepTheirOrder()
    {
        std::vector<Book> rows = table({"same|1", "SAME|2", "Same|3"});
        SortState state;
        sortByHeading(rows, state, SortHeading::Title, Ascending);
        QCOMPARE(describe(rows), (QStringList{"same|1||0", "SAME|2||0", "Same|3||0"}));
    }
};

QTEST_GUILESS_MAIN(ColumnSortTest)
#include "tst_columnsort.moc"
