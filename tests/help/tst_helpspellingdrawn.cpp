// The spelling marks as the help window draws them on the screen: read from the pixels of the real
// window under a real X server after the edits that a person makes, many times over.
#include "spelling/SpellChecker.h"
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

// A new help window, active, with the caret in a new empty paragraph after the text; null when the window
// was not shown or not activated.
std::unique_ptr<Help> helpAtNewParagraph()
{
    auto help = std::make_unique<Help>();
    help->show();
    if (!QTest::qWaitForWindowExposed(help.get())) {
        return nullptr;
    }
    help->activateWindow();
    if (!QTest::qWaitForWindowActive(help.get())) {
        return nullptr;
    }
    QTextEdit* area = help->textArea();
    area->setFocus();
    QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_Return);
    return help;
}

// One event from an input method, as the platform's input context sends it to the focused widget.
struct InputMethodStep
{
    QString preedit;
    QString commit;
    int replaced = 0;           // characters before the caret the commit takes the place of
    bool caret = false;         // a caret attribute, which ibus and others send with or without a preedit
    bool preeditFormat = false; // the input method's own underline under its preedit
};

InputMethodStep emptyEvent()
{
    return {};
}

InputMethodStep caretOnly()
{
    InputMethodStep step;
    step.caret = true;
    return step;
}

InputMethodStep preedit(const QString& text, bool ownFormat = false)
{
    InputMethodStep step;
    step.preedit = text;
    step.caret = true;
    step.preeditFormat = ownFormat;
    return step;
}

InputMethodStep commit(const QString& text, int replaced = 0)
{
    InputMethodStep step;
    step.commit = text;
    step.replaced = replaced;
    return step;
}

// False when no widget has the focus to take it.
bool sendInputMethodEvent(const InputMethodStep& step)
{
    QObject* focused = QGuiApplication::focusObject();
    if (!focused) {
        return false;
    }
    QList<QInputMethodEvent::Attribute> attributes;
    if (step.caret) {
        attributes.append({QInputMethodEvent::Cursor, int(step.preedit.size()), 1});
    }
    if (step.preeditFormat) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        attributes.append({QInputMethodEvent::TextFormat, 0, int(step.preedit.size()), underline});
    }
    QInputMethodEvent event(step.preedit, attributes);
    if (!step.commit.isEmpty() || step.replaced > 0) {
        event.setCommitString(step.commit, -step.replaced, step.replaced);
    }
    QCoreApplication::sendEvent(focused, &event);
    return true;
}

// The words of text that the help window's checker does not know, in their order.
QStringList misspeltWords(const Help* help, const QString& text)
{
    QStringList words;
    const QList<WordRange> ranges = checkableWords(text);
    for (const WordRange& w : ranges) {
        if (!help->spellChecker().isCorrect(QStringView(text).mid(w.start, w.length))) {
            words << text.mid(w.start, w.length);
        }
    }
    return words;
}

} // namespace

Q_DECLARE_METATYPE(QList<InputMethodStep>)

class TestHelpSpellingDrawn : public QObject
{
    Q_OBJECT
    PrivateHome m_home;

private slots:
    void initTestCase();
    void marksAsDrawn_data();
    void marksAsDrawn();
    void marksAfterInputMethodEvents_data();
    void marksAfterInputMethodEvents();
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
        const std::unique_ptr<Help> help = helpAtNewParagraph();
        QVERIFY(help);
        QTextEdit* area = help->textArea();
        for (const QString& step : std::as_const(steps)) {
            if (step.startsWith(u"paste: ")) {
                QGuiApplication::clipboard()->setText(step.mid(7));
                QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
            } else if (step.startsWith(u"commit: ")) {
                QVERIFY(sendInputMethodEvent(commit(step.mid(8))));
            } else if (step.startsWith(u"preedit:")) {
                QVERIFY(sendInputMethodEvent(preedit(step.mid(8).trimmed())));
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

void TestHelpSpellingDrawn::marksAfterInputMethodEvents_data()
{
    // Every input-method event ends with the text area giving the caret's paragraph the input method's
    // formats in place of its own, with or without a change of the text. The highlighter must put the
    // spelling marks back each time, and the screen must show them.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<InputMethodStep>>("events");

    const QString typed = QStringLiteral("Hello wrold teh ");
    QTest::newRow("an empty event") << typed << QList{emptyEvent()};
    QTest::newRow("a caret and no text") << typed << QList{caretOnly(), emptyEvent()};
    QTest::newRow("a preedit, then cleared") << typed << QList{preedit("xyz"), preedit("")};
    QTest::newRow("a preedit in its own format, grown, repeated, cleared")
        << typed
        << QList{preedit("q", true), preedit("qw", true), preedit("qw", true), preedit("", true),
                 caretOnly()};
    QTest::newRow("a preedit ended by its commit") << typed << QList{preedit("xyzz"), commit("xyzzq")};
    QTest::newRow("a commit of a word") << typed << QList{commit("xyzzq"), emptyEvent()};
    QTest::newRow("a commit in place of the word before the caret")
        << QStringLiteral("Hello wrold teh") << QList{commit("the", 3), emptyEvent()};
}

void TestHelpSpellingDrawn::marksAfterInputMethodEvents()
{
    QFETCH(QString, typed);
    QFETCH(QList<InputMethodStep>, events);

    constexpr int tries = 5;
    for (int i = 0; i < tries; ++i) {
        const std::unique_ptr<Help> help = helpAtNewParagraph();
        QVERIFY(help);
        QTextEdit* area = help->textArea();
        QTest::keyClicks(area, typed);
        QCOMPARE(QGuiApplication::focusObject(), area);
        for (qsizetype e = 0; e < events.size(); ++e) {
            QVERIFY(sendInputMethodEvent(events.at(e)));
            QTest::qWait(60);
            const QImage shot = help->screen()->grabWindow(help->winId()).toImage();
            const Marks marks = lastBlockMarks(help.get(), shot);
            const QStringList expected = misspeltWords(help.get(), area->document()->lastBlock().text());
            const QString seen =
                QStringLiteral("try %1, after event %2: misspelt [%3], in the layout [%4], "
                               "drawn [%5]")
                    .arg(i)
                    .arg(e + 1)
                    .arg(expected.join(u' '), marks.inLayout.join(u' '), marks.drawn.join(u' '));
            if (marks.drawn != expected) {
                keepPicture(shot, QStringLiteral("help-marks-after-input-method"));
            }
            QVERIFY2(marks.inLayout == expected, qPrintable(seen));
            QVERIFY2(marks.drawn == expected, qPrintable(seen));
        }
    }
}

QTEST_MAIN(TestHelpSpellingDrawn)
#include "tst_helpspellingdrawn.moc"
