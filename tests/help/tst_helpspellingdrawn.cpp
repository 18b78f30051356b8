// The spelling marks as the help window draws them on the screen: read from the pixels of the real
// window under a real X server after the edits that a person makes, many times over.
#include "spelling/WordRanges.h"
#include "support/PrivateHome.h"
#include "ui/windows/Help.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <memory>

namespace {

bool isMarkRed(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
}

struct Marks
{
    QStringList drawn;    // words with red under them on the screen
    QStringList inLayout; // words the highlighter gave the spelling format
};

// The words of the document's last block, as the screen shows them and as its layout holds them.
Marks lastBlockMarks(Help* help, const QImage& screen)
{
    QTextEdit* area = help->textArea();
    const QTextBlock block = area->document()->lastBlock();
    const QString text = block.text();
    Marks marks;
    const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
    for (const QTextLayout::FormatRange& r : formats) {
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline) {
            marks.inLayout << text.mid(r.start, r.length);
        }
    }
    const qreal ratio = screen.devicePixelRatio();
    const QList<WordRange> words = checkableWords(text);
    for (const WordRange& w : words) {
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + int(w.start));
        const QRect first = area->cursorRect(cursor);
        cursor.setPosition(block.position() + int(w.start + w.length));
        const QRect last = area->cursorRect(cursor);
        // Under the word, from half its height to just below the line.
        const QPoint topLeft = area->viewport()->mapTo(help, QPoint(first.left() + 1, first.center().y()));
        const QPoint bottomRight = area->viewport()->mapTo(help, QPoint(last.left() - 1, last.bottom() + 2));
        int red = 0;
        for (int y = int(topLeft.y() * ratio); y <= int(bottomRight.y() * ratio); ++y) {
            for (int x = int(topLeft.x() * ratio); x <= int(bottomRight.x() * ratio); ++x) {
                if (screen.valid(x, y) && isMarkRed(screen.pixel(x, y))) {
                    ++red;
                }
            }
        }
        if (red >= 3) {
            marks.drawn << text.mid(w.start, w.length);
        }
    }
    return marks;
}

// Keeps a picture in $QB_SCREENSHOT_DIR when that is set, to look at.
void keepPicture(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QB_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

} // namespace

class TestHelpSpellingDrawn : public QObject
{
    Q_OBJECT
    PrivateHome m_home;

private slots:
    void initTestCase();
    void marksAsDrawn_data();
    void marksAsDrawn();
};

void TestHelpSpellingDrawn::initTestCase()
{
    if (!QFile::exists(QStringLiteral("/usr/share/hunspell/en_US.dic"))) {
        QSKIP("the en_US Hunspell dictionary (hunspell-en-us) is not installed");
    }
    if (QGuiApplication::platformName() != u"xcb") {
        QSKIP("the marks on the screen are read from a real X server (run under xvfb-run)");
    }
    QFile::remove(Help::personalWordListPath());
}

void TestHelpSpellingDrawn::marksAsDrawn_data()
{
    // After Ctrl+End and Return, so that the words stand in a new one-line paragraph at the end, each
    // step is typed key by key, or pasted ("paste:"), or comes from an input method: a commit ("commit:")
    // or a preedit with the caret in it ("preedit:"), which replaces the block's own layout formats.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("misspelt");
    QTest::addColumn<int>("pause"); // milliseconds between the steps, in which the window paints

    QTest::newRow("a word, then the next")
        << QStringList{"Hello wrold", " teh"} << QStringList{"wrold", "teh"} << 30;
    QTest::newRow("a word, then the next at once")
        << QStringList{"Hello wrold", " teh"} << QStringList{"wrold", "teh"} << 0;
    QTest::newRow("words and a blank") << QStringList{"teh xyzzq "} << QStringList{"teh", "xyzzq"} << 30;
    QTest::newRow("pasted accented words")
        << QStringList{QStringLiteral("paste: na\u00efve caf\u00e9 M\u00fcller\u2019s xyzzq")}
        << QStringList{"xyzzq"} << 30;
    QTest::newRow("a committed word")
        << QStringList{"Hello wrold", "commit:  teh"} << QStringList{"wrold", "teh"} << 30;
    QTest::newRow("a preedit after a word")
        << QStringList{"Hello wrold", "preedit: t"} << QStringList{"wrold"} << 30;
    QTest::newRow("a preedit ended") << QStringList{"Hello wrold", "preedit: t", "preedit:"}
                                     << QStringList{"wrold"} << 30;
}

void TestHelpSpellingDrawn::marksAsDrawn()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, misspelt);
    QFETCH(int, pause);

    // The fault seen was intermittent: each case runs in many new windows.
    constexpr int tries = 20;
    for (int i = 0; i < tries; ++i) {
        auto help = std::make_unique<Help>();
        help->show();
        QVERIFY(QTest::qWaitForWindowExposed(help.get()));
        help->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(help.get()));
        QTextEdit* area = help->textArea();
        area->setFocus();
        QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(area, Qt::Key_Return);
        for (const QString& step : std::as_const(steps)) {
            if (step.startsWith(u"paste: ")) {
                QGuiApplication::clipboard()->setText(step.mid(7));
                QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
            } else if (step.startsWith(u"commit: ")) {
                QInputMethodEvent event;
                event.setCommitString(step.mid(8));
                QApplication::sendEvent(area, &event);
            } else if (step.startsWith(u"preedit:")) {
                const QString text = step.mid(8).trimmed();
                QInputMethodEvent event(text, {{QInputMethodEvent::Cursor, int(text.size()), 1}});
                QApplication::sendEvent(area, &event);
            } else {
                QTest::keyClicks(area, step);
            }
            QTest::qWait(pause);
        }
        // What the X server shows once every paint has been flushed.
        QTest::qWait(100);
        const QImage shot = help->screen()->grabWindow(help->winId()).toImage();
        const Marks marks = lastBlockMarks(help.get(), shot);
        const QString seen = QStringLiteral("try %1: drawn [%2], in the layout [%3]")
                                 .arg(i)
                                 .arg(marks.drawn.join(u' '), marks.inLayout.join(u' '));
        for (const QString& word : std::as_const(misspelt)) {
            QVERIFY2(marks.inLayout.contains(word), qPrintable(seen));
        }
        if (marks.drawn != marks.inLayout) {
            keepPicture(shot, QStringLiteral("help-marks-lost"));
        }
        QVERIFY2(marks.drawn == marks.inLayout, qPrintable(seen));
    }
}

QTEST_MAIN(TestHelpSpellingDrawn)
#include "tst_helpspellingdrawn.moc"
