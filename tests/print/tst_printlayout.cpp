#include "catalogue/Book.h"
#include "print/BookListLayout.h"
#include "print/HelpPageLayout.h"
#include "print/ReportTimeStamp.h"

#include <QTest>

namespace {
// What one page of a report shows: its texts with the size and weight they are drawn in, and its
// blocks of styled text.
struct DrawnText
{
    QString text;
    double x = 0;
    double y = 0;
    double size = 0;
    bool bold = false;
    double wrapWidth = 0;
};

struct Page
{
    QList<DrawnText> texts;
    QList<PrintOp> blocks;

    const DrawnText* find(const QString& text) const
    {
        for (const DrawnText& t : texts) {
            if (t.text == text) {
                return &t;
            }
        }
        return nullptr;
    }
};

QList<Page> pagesOf(const PrintOps& ops)
{
    QList<Page> pages(1);
    double size = 0;
    bool bold = false;
    for (const PrintOp& op : ops) {
        switch (op.kind) {
        case PrintOp::Kind::TextSize:
            size = op.size;
            break;
        case PrintOp::Kind::Bold:
            bold = op.on;
            break;
        case PrintOp::Kind::DrawText:
            pages.last().texts.append(DrawnText{op.text, op.x, op.y, size, bold, op.wrapWidth});
            break;
        case PrintOp::Kind::DrawBlock:
            pages.last().blocks.append(op);
            break;
        case PrintOp::Kind::NewPage:
            pages.append(Page{});
            break;
        }
    }
    return pages;
}

QList<PrintedRow> numberedRows(int count)
{
    QList<PrintedRow> rows;
    for (int k = 0; k < count; ++k) {
        const QString n = QString::number(k);
        rows.append({QStringLiteral("T") + n, QStringLiteral("A") + n, QStringLiteral("M") + n,
                     k % 2 ? QStringLiteral("Yes") : QStringLiteral("No")});
    }
    return rows;
}

void checkText(const Page& page, const QString& text, double x, double y, double size, bool bold)
{
    const DrawnText* t = page.find(text);
    QVERIFY2(t, qPrintable(text));
    QCOMPARE(t->x, x);
    QCOMPARE(t->y, y);
    QCOMPARE(t->size, size);
    QCOMPARE(t->bold, bold);
    QCOMPARE(t->wrapWidth, 500.0);
}

const QString kStamp = QStringLiteral("17:05, 04.03.26");
} // namespace

class TestPrintLayout : public QObject
{
    Q_OBJECT
private slots:
    void emptyListIsHeaderAndFooterInOrder();
    void rowsFillPagesOf42_data();
    void rowsFillPagesOf42();
    void printedRowCutsToCharacters_data();
    void printedRowCutsToCharacters();
    void readComesFromTheBoxNotTheKey_data();
    void readComesFromTheBoxNotTheKey();
    void timeStampIsShortTimeThenShortDate();

    void helpPagesTakeWholeLines_data();
    void helpPagesTakeWholeLines();
    void helpLineTallerThanTheBlockStillEnds();
    void helpPageStartsAtItsFirstLine();
};

void TestPrintLayout::emptyListIsHeaderAndFooterInOrder()
{
    const PrintOps expected{PrintOp::bold(true),
                            PrintOp::textSize(14),
                            PrintOp::drawText(QStringLiteral("Quirebook Data"), 20, 20, 500),
                            PrintOp::textSize(12),
                            PrintOp::bold(false),
                            PrintOp::drawText(QStringLiteral("Title"), 20, 50, 500),
                            PrintOp::drawText(QStringLiteral("Author(s)"), 260, 50, 500),
                            PrintOp::drawText(QStringLiteral("Medium"), 400, 50, 500),
                            PrintOp::drawText(QStringLiteral("Read"), 500, 50, 500),
                            PrintOp::textSize(10),
                            PrintOp::drawText(QStringLiteral("Page 1"), 20, 700, 500),
                            PrintOp::drawText(kStamp, 20, 720, 500)};
    QCOMPARE(layoutBookList(QStringLiteral("Quirebook Data"), {}, kStamp), expected);
}

void TestPrintLayout::rowsFillPagesOf42_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("one") << 1;
    QTest::newRow("41: one page") << 41;
    QTest::newRow("42: second page has no rows") << 42;
    QTest::newRow("43: one row on page 2") << 43;
    QTest::newRow("84") << 84;
    QTest::newRow("85") << 85;
}

void TestPrintLayout::rowsFillPagesOf42()
{
    QFETCH(int, rows);
    const QString title = QStringLiteral("Selected Library Data");
    const QList<Page> pages = pagesOf(layoutBookList(title, numberedRows(rows), kStamp));

    QCOMPARE(pages.size(), rows / 42 + 1);
    for (int p = 0; p < pages.size(); ++p) {
        const Page& page = pages.at(p);
        checkText(page, title, 20, 20, 14, true);
        checkText(page, QStringLiteral("Title"), 20, 50, 12, false);
        checkText(page, QStringLiteral("Author(s)"), 260, 50, 12, false);
        checkText(page, QStringLiteral("Medium"), 400, 50, 12, false);
        checkText(page, QStringLiteral("Read"), 500, 50, 12, false);
        checkText(page, QStringLiteral("Page ") + QString::number(p + 1), 20, 700, 10, false);
        checkText(page, kStamp, 20, 720, 10, false);
        const int rowsOnPage = qMin(42, rows - p * 42);
        QCOMPARE(page.texts.size(), 7 + 4 * rowsOnPage);
    }
    for (int k = 0; k < rows; ++k) {
        const Page& page = pages.at(k / 42);
        const double y = 65 + 15 * (k % 42);
        const QString n = QString::number(k);
        checkText(page, QStringLiteral("T") + n, 20, y, 10, false);
        checkText(page, QStringLiteral("A") + n, 260, y, 10, false);
        checkText(page, QStringLiteral("M") + n, 400, y, 10, false);
    }
    // the last row of a full page stands at 680, the lowest row
    if (rows >= 42) {
        QCOMPARE(pages.first().find(QStringLiteral("T41"))->y, 680.0);
    }
}

void TestPrintLayout::printedRowCutsToCharacters_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("authors");
    QTest::addColumn<QString>("medium");
    QTest::addColumn<QString>("printedTitle");
    QTest::addColumn<QString>("printedAuthors");
    QTest::addColumn<QString>("printedMedium");

    const QString forty = QStringLiteral("abcdefghij").repeated(4);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x9A"); // outside the 16-bit range: two UTF-16 units
    QTest::newRow("40-character title")
        << forty << QString() << QString() << forty.left(35) << QString() << QString();
    QTest::newRow("35 characters print whole") << forty.left(35) << forty.left(25) << forty.left(10)
                                               << forty.left(35) << forty.left(25) << forty.left(10);
    QTest::newRow("authors and medium cut") << QStringLiteral("Short") << forty << forty
                                            << QStringLiteral("Short") << forty.left(25) << forty.left(10);
    QTest::newRow("empty cells") << QString() << QString() << QString() << QString() << QString()
                                 << QString();
    QTest::newRow("pairs count as one character")
        << emoji.repeated(36) << emoji.repeated(26) << emoji.repeated(11) << emoji.repeated(35)
        << emoji.repeated(25) << emoji.repeated(10);
    QTest::newRow("pair at the last place is kept whole")
        << forty.left(34) + emoji + QStringLiteral("xyz") << forty.left(24) + emoji + QStringLiteral("x")
        << forty.left(9) + emoji + QStringLiteral("x") << forty.left(34) + emoji << forty.left(24) + emoji
        << forty.left(9) + emoji;
    QTest::newRow("accented letters")
        << QString::fromUtf8("Éléments de géométrie, une introduction libre") << QString()
        << QString::fromUtf8("Poche illustrée") << QString::fromUtf8("Éléments de géométrie, une introduc")
        << QString() << QString::fromUtf8("Poche illu");
}

void TestPrintLayout::printedRowCutsToCharacters()
{
    QFETCH(QString, title);
    QFETCH(QString, authors);
    QFETCH(QString, medium);
    Book book;
    book.title = title;
    book.authors = authors;
    book.medium = medium;
    const PrintedRow row = printedRow(book);
    QTEST(row.title, "printedTitle");
    QTEST(row.authors, "printedAuthors");
    QTEST(row.medium, "printedMedium");
}

void TestPrintLayout::readComesFromTheBoxNotTheKey_data()
{
    QTest::addColumn<bool>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("printed");
    QTest::newRow("clear box, key 1") << false << QStringLiteral("1") << QStringLiteral("No");
    QTest::newRow("clear box, key 0") << false << QStringLiteral("0") << QStringLiteral("No");
    QTest::newRow("ticked box, key 0") << true << QStringLiteral("0") << QStringLiteral("Yes");
    QTest::newRow("ticked box, key 1") << true << QStringLiteral("1") << QStringLiteral("Yes");
}

void TestPrintLayout::readComesFromTheBoxNotTheKey()
{
    QFETCH(bool, box);
    QFETCH(QString, key);
    Book book;
    book.read = box;
    book.readKey = key;
    QTEST(printedRow(book).read, "printed");
}

void TestPrintLayout::timeStampIsShortTimeThenShortDate()
{
    const QDateTime moment(QDate(2026, 3, 4), QTime(17, 5, 42));
    QCOMPARE(reportTimeStamp(moment, QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("17:05, 04.03.26"));
    QCOMPARE(reportTimeStamp(moment, QLocale(QLocale::Japanese, QLocale::Japan)),
             QStringLiteral("17:05, 2026/03/04"));
}

void TestPrintLayout::helpPagesTakeWholeLines_data()
{
    QTest::addColumn<double>("lineHeight");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("linesPerPage");
    // A4 printable area of 575 x 822: H = 798, block height 738.
    QTest::newRow("no text: one page, foot only") << 12.0 << 0 << QList<int>{};
    QTest::newRow("one line") << 12.0 << 1 << QList<int>{1};
    QTest::newRow("61 lines of 12 fill a page") << 12.0 << 61 << QList<int>{61};
    QTest::newRow("62 lines") << 12.0 << 62 << QList<int>{61, 1};
    QTest::newRow("three pages") << 12.0 << 130 << QList<int>{61, 61, 8};
    QTest::newRow("ends exactly at the foot") << 18.0 << 41 << QList<int>{41};
    QTest::newRow("two pages, both exactly full") << 18.0 << 82 << QList<int>{41, 41};
}

void TestPrintLayout::helpPagesTakeWholeLines()
{
    QFETCH(double, lineHeight);
    QFETCH(int, lines);
    QFETCH(QList<int>, linesPerPage);
    QList<TextLine> text;
    for (int i = 0; i < lines; ++i) {
        text.append({i * lineHeight, lineHeight});
    }
    const HelpPageGeometry geometry{575, 822};
    const QList<Page> pages = pagesOf(layoutHelpPages(text, geometry, kStamp));

    QCOMPARE(pages.size(), qMax<qsizetype>(1, linesPerPage.size()));
    int first = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const Page& page = pages.at(p);
        const bool last = p == pages.size() - 1;
        const double footY = last ? 798 : 782;
        QCOMPARE(page.texts.size(), 2);
        QCOMPARE(page.texts.at(0).text, QStringLiteral("page ") + QString::number(p + 1));
        QCOMPARE(page.texts.at(0).x, 40.0);
        QCOMPARE(page.texts.at(0).y, footY);
        QCOMPARE(page.texts.at(1).text, kStamp);
        QCOMPARE(page.texts.at(1).x, 100.0);
        QCOMPARE(page.texts.at(1).y, footY);
        QCOMPARE(page.texts.at(0).wrapWidth, 0.0);
        if (linesPerPage.isEmpty()) {
            QVERIFY(page.blocks.isEmpty());
            continue;
        }
        QCOMPARE(page.blocks.size(), 1);
        const PrintOp& block = page.blocks.first();
        QCOMPARE(block.x, 36.0);
        QCOMPARE(block.y, 36.0);
        QCOMPARE(block.from, first * lineHeight);
        QCOMPARE(block.to, (first + linesPerPage.at(p)) * lineHeight);
        first += linesPerPage.at(p);
    }
}

void TestPrintLayout::helpLineTallerThanTheBlockStillEnds()
{
    const QList<TextLine> text{{0, 10}, {10, 800}, {810, 10}};
    const QList<Page> pages = pagesOf(layoutHelpPages(text, HelpPageGeometry{575, 822}, kStamp));
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages.at(1).blocks.first().from, 10.0);
    QCOMPARE(pages.at(1).blocks.first().to, 810.0);
    QCOMPARE(pages.at(2).blocks.first().from, 810.0);
}

void TestPrintLayout::helpPageStartsAtItsFirstLine()
{
    // Lines 0 and 1 fill a block of 100 (a small page); the gap after line 1 is not carried over.
    const HelpPageGeometry geometry{200, 184}; // H = 160, block height 100
    const QList<TextLine> text{{0, 40}, {50, 50}, {130, 40}, {170, 20}};
    const QList<Page> pages = pagesOf(layoutHelpPages(text, geometry, kStamp));
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.at(0).blocks.first().from, 0.0);
    QCOMPARE(pages.at(0).blocks.first().to, 100.0);
    QCOMPARE(pages.at(1).blocks.first().from, 130.0);
    QCOMPARE(pages.at(1).blocks.first().to, 190.0);
    QCOMPARE(pages.at(0).texts.first().y, 144.0);
    QCOMPARE(pages.at(1).texts.first().y, 160.0);
}

QTEST_GUILESS_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
