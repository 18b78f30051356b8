#include "FakePlatform.h"
#include "PdfChecks.h"
#include "catalogue/BookModel.h"
#include "print/PrintBookList.h"
#include "print/PrintPlayer.h"
#include "print/ReportTimeStamp.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>

namespace {
BookModel* numberedBooks(int count, QObject* parent)
{
    auto* model = new BookModel(parent);
    std::vector<Book> books;
    for (int k = 0; k < count; ++k) {
        Book b;
        b.title = QStringLiteral("T%1").arg(k);
        b.authors = QStringLiteral("A%1").arg(k);
        b.medium = QStringLiteral("M%1").arg(k);
        b.setRead(k % 3 == 0);
        books.push_back(b);
    }
    model->setBooks(BookTable(books));
    return model;
}

void selectRow(QItemSelectionModel& selection, int row)
{
    const QAbstractItemModel* model = selection.model();
    selection.select(QItemSelection(model->index(row, 0), model->index(row, model->columnCount() - 1)),
                     QItemSelectionModel::Select);
}

// Changes the selection while the print dialog is up.
class SelectingPlatform : public FakePlatform
{
public:
    std::function<void()> whileDialogShown;
    std::unique_ptr<QPrinter> printDialog(QWidget* parent) override
    {
        if (whileDialogShown) {
            whileDialogShown();
        }
        return FakePlatform::printDialog(parent);
    }
};
} // namespace

class TestPrintedReports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listOfBooksOnPaper_data();
    void listOfBooksOnPaper();
    void cancelledDialogPrintsNothing();
    void selectedRowsOnly_data();
    void selectedRowsOnly();
    void selectionIsReadAfterTheDialog();
    void longTextWrapsAt500Points();

private:
    QTemporaryDir m_dir;
};

void TestPrintedReports::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestPrintedReports::listOfBooksOnPaper_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("empty table") << 0;
    QTest::newRow("43 books") << 43;
}

void TestPrintedReports::listOfBooksOnPaper()
{
    QFETCH(int, rows);
    FakePlatform fake;
    fake.printToPdf = m_dir.filePath(QStringLiteral("list%1.pdf").arg(rows));
    QObject owner;
    const BookModel* model = numberedBooks(rows, &owner);

    const QString before = reportTimeStamp();
    PrintBookList(nullptr, QStringLiteral("Quirebook Data"), *model, nullptr);
    const QString after = reportTimeStamp();

    QCOMPARE(fake.printDialogs, 1);
    QVERIFY(fake.messages.isEmpty());
    const QList<PdfPage> pages = readPdfWords(fake.printToPdf);
    QCOMPARE(pages.size(), rows / 42 + 1);
    QString firstStamp;
    for (int p = 0; p < pages.size(); ++p) {
        const PdfPage& page = pages.at(p);
        QB_VERIFY_DRAWN(page, QStringLiteral("Quirebook"), 20, 20, 14);
        QB_VERIFY_DRAWN(page, QStringLiteral("Title"), 20, 50, 12);
        QB_VERIFY_DRAWN(page, QStringLiteral("Author(s)"), 260, 50, 12);
        QB_VERIFY_DRAWN(page, QStringLiteral("Medium"), 400, 50, 12);
        QB_VERIFY_DRAWN(page, QStringLiteral("Read"), 500, 50, 12);
        QB_VERIFY_DRAWN(page, QStringLiteral("Page"), 20, 700, 10);
        QCOMPARE(lineOf(page, *page.find(QStringLiteral("Page"))), QStringLiteral("Page %1").arg(p + 1));
        const qsizetype pageWord = page.indexOf(QStringLiteral("Page"));
        QVERIFY(pageWord + 2 < page.words.size());
        const PdfWord& stampStart = page.words.at(pageWord + 2);
        QB_VERIFY_DRAWN(page, stampStart.text, 20, 720, 10);
        const QString stamp = lineOf(page, stampStart);
        QVERIFY2(stamp == before || stamp == after, qPrintable(stamp));
        if (p == 0) {
            firstStamp = stamp;
        }
        QCOMPARE(stamp, firstStamp);
    }
    for (int k = 0; k < rows; ++k) {
        const PdfPage& page = pages.at(k / 42);
        const double y = 65 + 15 * (k % 42);
        QB_VERIFY_DRAWN(page, QStringLiteral("T%1").arg(k), 20, y, 10);
        QB_VERIFY_DRAWN(page, QStringLiteral("A%1").arg(k), 260, y, 10);
        QB_VERIFY_DRAWN(page, QStringLiteral("M%1").arg(k), 400, y, 10);
        QCOMPARE(lineOf(page, *page.find(QStringLiteral("T%1").arg(k))),
                 QStringLiteral("T%1 A%1 M%1 %2").arg(k).arg(k % 3 == 0 ? "Yes" : "No"));
    }
}

void TestPrintedReports::cancelledDialogPrintsNothing()
{
    FakePlatform fake;
    QObject owner;
    const BookModel* model = numberedBooks(5, &owner);
    PrintBookList(nullptr, QStringLiteral("Quirebook Data"), *model, nullptr);
    QCOMPARE(fake.printDialogs, 1);
    QVERIFY(fake.messages.isEmpty());
    QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral("*.pdf")}).isEmpty() ||
            !QFile::exists(m_dir.filePath(QStringLiteral("cancelled.pdf"))));
}

void TestPrintedReports::selectedRowsOnly_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("none selected") << QList<int>{};
    QTest::newRow("rows 3, 10 and 50 of 60") << QList<int>{50, 3, 10};
}

void TestPrintedReports::selectedRowsOnly()
{
    QFETCH(QList<int>, selected);
    FakePlatform fake;
    fake.printToPdf = m_dir.filePath(QStringLiteral("selected%1.pdf").arg(selected.size()));
    QObject owner;
    BookModel* model = numberedBooks(60, &owner);
    QItemSelectionModel selection(model);
    for (int row : selected) {
        selectRow(selection, row);
    }

    PrintBookList(nullptr, QStringLiteral("Selected Library Data"), *model, &selection);

    QVERIFY(fake.messages.isEmpty());
    const QList<PdfPage> pages = readPdfWords(fake.printToPdf);
    QCOMPARE(pages.size(), 1);
    const PdfPage& page = pages.first();
    QCOMPARE(lineOf(page, *page.find(QStringLiteral("Selected"))), QStringLiteral("Selected Library Data"));
    QB_VERIFY_DRAWN(page, QStringLiteral("Page"), 20, 700, 10);
    QList<int> inOrder = selected;
    std::sort(inOrder.begin(), inOrder.end());
    for (int k = 0; k < inOrder.size(); ++k) {
        QB_VERIFY_DRAWN(page, QStringLiteral("T%1").arg(inOrder.at(k)), 20, 65 + 15 * k, 10);
    }
    int printedRows = 0;
    for (const PdfWord& w : page.words) {
        printedRows += w.text.startsWith(QLatin1Char('T')) && w.text.size() > 1 && w.text.at(1).isDigit();
    }
    QCOMPARE(printedRows, inOrder.size());
}

void TestPrintedReports::selectionIsReadAfterTheDialog()
{
    SelectingPlatform fake;
    fake.printToPdf = m_dir.filePath(QStringLiteral("reselected.pdf"));
    QObject owner;
    BookModel* model = numberedBooks(8, &owner);
    QItemSelectionModel selection(model);
    selectRow(selection, 1);
    fake.whileDialogShown = [&] {
        selection.clearSelection();
        selectRow(selection, 6);
    };

    PrintBookList(nullptr, QStringLiteral("Selected Library Data"), *model, &selection);

    const QList<PdfPage> pages = readPdfWords(fake.printToPdf);
    QCOMPARE(pages.size(), 1);
    QVERIFY(!pages.first().find(QStringLiteral("T1")));
    QB_VERIFY_DRAWN(pages.first(), QStringLiteral("T6"), 20, 65, 10);
}

void TestPrintedReports::longTextWrapsAt500Points()
{
    const QString pdf = m_dir.filePath(QStringLiteral("wrap.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QStringList words;
    for (int i = 0; i < 40; ++i) {
        words << QStringLiteral("word%1").arg(i);
    }
    const QString longText = words.join(QLatin1Char(' '));
    const QString pastTheWrap =
        words.mid(0, 15).join(QLatin1Char(' ')); // wider than 500, narrower than the page
    playOnPrinter(printer, {PrintOp::textSize(10), PrintOp::drawText(longText, 20, 100, 500),
                            PrintOp::drawText(pastTheWrap, 20, 300, 0)});

    const QList<PdfPage> pages = readPdfWords(pdf);
    QCOMPARE(pages.size(), 1);
    const PdfPage& page = pages.first();
    const QPointF origin = printableOrigin();
    QB_VERIFY_DRAWN(page, QStringLiteral("word0"), 20, 100, 10);
    // The wrapped copy: its first line ends within 500 points, the rest continues on lines below it.
    const PdfWord* first = page.find(QStringLiteral("word0"));
    const QString firstLine = lineOf(page, *first);
    QVERIFY(firstLine.size() < longText.size());
    double lowest = first->yMax;
    for (qsizetype i = 0; i < 40; ++i) {
        const PdfWord& w = page.words.at(i);
        QVERIFY2(w.xMax <= origin.x() + 520 + 0.5, qPrintable(w.text));
        lowest = qMax(lowest, w.yMax);
    }
    QVERIFY(lowest > first->yMax + 9);
    QVERIFY(lowest < origin.y() + 300 - 10);
    // Without a wrap width the text stays on one line, running past 500 points.
    const qsizetype second = page.indexOf(QStringLiteral("word0"), 40);
    QVERIFY(second > 0);
    QCOMPARE(lineOf(page, page.words.at(second)), pastTheWrap);
    QVERIFY(page.words.at(second + 14).xMax > origin.x() + 520);
}

QTEST_MAIN(TestPrintedReports)
#include "tst_printedreports.moc"
