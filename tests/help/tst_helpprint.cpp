#include "FakePlatform.h"
#include "print/PdfChecks.h"
#include "print/PrintHelpDocument.h"
#include "print/StyledTextPrinter.h"
#include "ui/windows/Help.h"
#include "ui/windows/HelpPrint.h"
#include "ui/windows/HelpText.h"
#include "ui/windows/SingleWindow.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The printable height of a fresh default page setup, which sizes the printed help.
double defaultPrintableHeight()
{
    QPrinter setup;
    setup.setPageOrientation(QPageLayout::Portrait);
    return setup.pageLayout().paintRect(QPageLayout::Point).height();
}

double defaultTextSize()
{
    return QApplication::font().pointSizeF();
}

// Counts the help windows that are shown.
class ShowCounter : public QObject
{
public:
    int shown = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<Help*>(watched)) {
            ++shown;
        }
        return false;
    }
};

// Checks the foot of page number (from 1): "page n" at (40, y) and the time stamp at (100, y).
void checkFoot(const PdfPage& page, int number, double y)
{
    const qsizetype at = page.indexOf(QStringLiteral("page"));
    QVERIFY(at >= 0 && at + 2 < page.words.size());
    QB_VERIFY_DRAWN(page, QStringLiteral("page"), 40, y, defaultTextSize());
    QCOMPARE(page.words.at(at + 1).text, QString::number(number));
    const PdfWord& stamp = page.words.at(at + 2);
    QB_VERIFY_DRAWN(page, stamp.text, 100, y, defaultTextSize());
    QVERIFY(lineOf(page, stamp).contains(QLatin1Char(',')));
}

// A word's top stands at the top of its text line, within the font's internal leading.
bool lineStartsAt(const PdfWord& w, double x, double top)
{
    const QPointF origin = printableOrigin();
    return qAbs(w.xMin - (origin.x() + x)) < 0.5 && qAbs(w.yMin - (origin.y() + top)) < 2;
}
} // namespace

class TestHelpPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storedTextPrintsOnOnePage();
    void pagesAndTheirFeet_data();
    void pagesAndTheirFeet();
    void wrappedParagraphsSplitAcrossPagesWithoutLoss();
    void cancelledWithNoWindowOpenStillShowsAndCloses();
    void cancelledClosesTheOpenWindowAndItsEdits();

private:
    QTemporaryDir m_dir;
};

void TestHelpPrint::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestHelpPrint::init()
{
    QVERIFY(!openWindow<Help>());
}

void TestHelpPrint::cleanup()
{
    closeWindow<Help>();
    settle();
}

void TestHelpPrint::storedTextPrintsOnOnePage()
{
    FakePlatform fake;
    fake.printToPdf = m_dir.filePath(QStringLiteral("help.pdf"));
    showHelpWindow();

    PrintHelpText();

    QCOMPARE(fake.printDialogs, 1);
    QVERIFY(fake.messages.isEmpty());
    const QList<PdfPage> pages = readPdfWords(fake.printToPdf);
    QCOMPARE(pages.size(), 1);
    const PdfPage& page = pages.first();
    checkFoot(page, 1, defaultPrintableHeight() - 24);
    QVERIFY(lineStartsAt(*page.find(QStringLiteral("Introduction:")), 36, 36));
    QVERIFY(page.find(QStringLiteral("Credit:")));

    // The column is 72 points narrower than the printable width; the text fills it.
    const QPointF origin = printableOrigin();
    const double right = origin.x() + defaultHelpPageGeometry().printableWidth - 36;
    double widest = 0;
    for (const PdfWord& w : page.words) {
        if (w.yMax < origin.y() + defaultPrintableHeight() - 48) {
            QVERIFY2(w.xMin >= origin.x() + 36 - 0.5 && w.xMax <= right + 0.5, qPrintable(w.text));
            widest = qMax(widest, w.xMax);
        }
    }
    QVERIFY(widest > right - 60);

    // Headings print in blue, the two passages in red.
    const QString png = m_dir.filePath(QStringLiteral("help"));
    QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                QStringLiteral("-singlefile"), fake.printToPdf, png}),
             0);
    const QImage image(png + QStringLiteral(".png"));
    QVERIFY(!image.isNull());
    int blue = 0;
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            blue += c.blue() > 200 && c.red() < 80 && c.green() < 80;
            red += c.red() > 200 && c.blue() < 80 && c.green() < 80;
        }
    }
    QVERIFY(blue > 100);
    QVERIFY(red > 100);

    settle();
    QVERIFY(!openWindow<Help>());
}

void TestHelpPrint::pagesAndTheirFeet_data()
{
    QTest::addColumn<int>("extraLines");
    QTest::addColumn<int>("fullPages");
    QTest::addColumn<int>("pageCount");
    QTest::newRow("one full page") << 0 << 1 << 1;
    QTest::newRow("two pages, the last one full") << 0 << 2 << 2;
    QTest::newRow("three pages") << 5 << 2 << 3;
}

void TestHelpPrint::pagesAndTheirFeet()
{
    QFETCH(int, extraLines);
    QFETCH(int, fullPages);
    QFETCH(int, pageCount);
    FakePlatform fake;
    fake.printToPdf = m_dir.filePath(QStringLiteral("help%1.pdf").arg(QTest::currentDataTag()));
    Help* help = showHelpWindow();

    // How many one-line paragraphs fill the text block of a page.
    const HelpPageGeometry geometry = defaultHelpPageGeometry();
    QStringList probe;
    for (int i = 0; i < 200; ++i) {
        probe << QStringLiteral("Row%1").arg(i + 1);
    }
    help->textArea()->setPlainText(probe.join(QLatin1Char('\n')));
    const QList<TextLine> lines =
        StyledTextPrinter(*help->textArea()->document(), geometry.columnWidth()).lines();
    const double pitch = lines.at(1).top - lines.at(0).top;
    QVERIFY(pitch >= defaultTextSize() && pitch <= 1.6 * defaultTextSize());
    int perPage = 0;
    while (lines.at(perPage).top + lines.at(perPage).height <= geometry.blockHeight()) {
        ++perPage;
    }

    // The user's edit of the text is what prints.
    const int total = fullPages * perPage + extraLines;
    help->textArea()->setPlainText(probe.mid(0, total).join(QLatin1Char('\n')));
    PrintHelpText();

    const QList<PdfPage> pages = readPdfWords(fake.printToPdf);
    QCOMPARE(pages.size(), pageCount);
    const double H = defaultPrintableHeight() - 24;
    for (int p = 0; p < pages.size(); ++p) {
        const PdfPage& page = pages.at(p);
        const bool last = p == pages.size() - 1;
        checkFoot(page, p + 1, last ? H : H - 16);
        const int first = p * perPage + 1;
        const int onPage = qMin(perPage, total - p * perPage);
        QVERIFY(lineStartsAt(page.words.first(), 36, 36));
        QCOMPARE(page.words.first().text, QStringLiteral("Row%1").arg(first));
        QCOMPARE(page.words.at(onPage - 1).text, QStringLiteral("Row%1").arg(first + onPage - 1));
        QCOMPARE(page.words.size(),
                 onPage + 3 + lineOf(page, page.words.at(onPage + 2)).count(QLatin1Char(' ')));
    }
    settle();
    QVERIFY(!openWindow<Help>());
}

void TestHelpPrint::wrappedParagraphsSplitAcrossPagesWithoutLoss()
{
    FakePlatform fake;
    fake.printToPdf = m_dir.filePath(QStringLiteral("paragraphs.pdf"));
    QStringList paragraphs;
    QStringList words;
    for (int p = 0; p < 30; ++p) {
        QStringList paragraph;
        for (int w = 0; w < 90; ++w) {
            words << QStringLiteral("w%1").arg(words.size());
            paragraph << words.last();
        }
        paragraphs << paragraph.join(QLatin1Char(' '));
    }
    showHelpWindow()->textArea()->setPlainText(paragraphs.join(QLatin1Char('\n')));

    PrintHelpText();

    const QList<PdfPage> pages = readPdfWords(fake.printToPdf);
    QVERIFY(pages.size() >= 3);
    const double blockEnd = printableOrigin().y() + 36 + defaultHelpPageGeometry().blockHeight();
    QStringList printed;
    for (int p = 0; p < pages.size(); ++p) {
        const PdfPage& page = pages.at(p);
        const bool last = p == pages.size() - 1;
        checkFoot(page, p + 1, defaultPrintableHeight() - 24 - (last ? 0 : 16));
        const qsizetype foot = page.indexOf(QStringLiteral("page"));
        for (qsizetype i = 0; i < foot; ++i) {
            QVERIFY2(page.words.at(i).yMax <= blockEnd + 0.5, qPrintable(page.words.at(i).text));
            printed << page.words.at(i).text;
        }
    }
    QCOMPARE(printed, words);
}

void TestHelpPrint::cancelledWithNoWindowOpenStillShowsAndCloses()
{
    FakePlatform fake;
    ShowCounter shows;
    qApp->installEventFilter(&shows);
    PrintHelpText();
    qApp->removeEventFilter(&shows);
    QCOMPARE(fake.printDialogs, 1);
    QVERIFY(fake.messages.isEmpty());
    QCOMPARE(shows.shown, 1);
    settle();
    QVERIFY(!openWindow<Help>());
}

void TestHelpPrint::cancelledClosesTheOpenWindowAndItsEdits()
{
    FakePlatform fake;
    Help* help = showHelpWindow();
    help->textArea()->setPlainText(QStringLiteral("edited"));
    PrintHelpText();
    settle();
    QVERIFY(!openWindow<Help>());
    QCOMPARE(showHelpWindow()->textArea()->document()->characterCount(), helpText().size() + 1);
}

QTEST_MAIN(TestHelpPrint)
#include "tst_helpprint.moc"
