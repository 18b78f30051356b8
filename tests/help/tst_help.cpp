#include "FakePlatform.h"
#include "HelpExpectations.h"
#include "ui/windows/Help.h"
#include "ui/windows/HelpPrint.h"
#include "ui/windows/HelpText.h"
#include "ui/windows/SingleWindow.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {
const QColor kBlack(0, 0, 0);

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int openHelpWindows()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        count += qobject_cast<Help*>(w) != nullptr && w->isVisible();
    }
    return count;
}

// The next control that the tab key reaches after from, within its window.
QWidget* nextTabStop(QWidget* from)
{
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() &&
            w->window() == from->window() && w != w->window() && w->focusProxy() == nullptr) {
            return w;
        }
    }
    return nullptr;
}

// Where each run must stand in text: looked for after the end of the run before it.
struct Span
{
    int start;
    int length;
    QColor colour;
};

QList<Span> expectedSpans(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\r'));
    QList<Span> spans;
    qsizetype from = 0;
    for (const ExpectedRun& run : expectedRuns()) {
        const QString needle = run.text.isEmpty() ? lines.value(16) : run.text;
        const qsizetype at = text.indexOf(needle, from);
        spans.append({static_cast<int>(at), static_cast<int>(needle.size()), run.colour});
        from = at + needle.size();
    }
    return spans;
}
} // namespace

class TestHelp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void textHasFortyOneLinesInFourteenSections();
    void quotedBodiesAreExact_data();
    void quotedBodiesAreExact();
    void sentencesAreSeparatedByTwoBlanks();
    void storedRunsAreTheSixteenRuns();

    void documentCountsEachLineBreakAsOneCharacter();
    void runsAreBoldInTheirColourAndNothingElseIs();
    void opensWithCaretAtStartAndNothingSelected();
    void pushButtonShowsSelectionInCharacters_data();
    void pushButtonShowsSelectionInCharacters();

    void selectionIsHiddenWithoutFocus();
    void windowHasItsFixedLayout();
    void opensFullyOnScreen_data();
    void opensFullyOnScreen();
    void showingTwiceKeepsOneWindow();
    void closingLosesTheTyping();
    void printCommandIsTheWindowsOnlyHandler();
};

void TestHelp::init()
{
    QVERIFY(!openWindow<Help>());
}

void TestHelp::cleanup()
{
    closeWindow<Help>();
    settle();
}

void TestHelp::textHasFortyOneLinesInFourteenSections()
{
    const QString text = helpText();
    QVERIFY(!text.isEmpty());
    QVERIFY(!text.contains(QLatin1Char('\n')));
    QVERIFY(!text.endsWith(QLatin1Char('\r')));
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
    const QStringList lines = text.split(QLatin1Char('\r'));
    QCOMPARE(lines.size(), 41);
    const QStringList headings = expectedHeadings();
    for (int s = 0; s < headings.size(); ++s) {
        QCOMPARE(lines.at(3 * s), headings.at(s));
        QVERIFY2(lines.at(3 * s + 1).size() > 20, qPrintable(headings.at(s)));
        QVERIFY(!lines.at(3 * s + 1).endsWith(QLatin1Char(':')));
        if (s < headings.size() - 1) {
            QVERIFY(lines.at(3 * s + 2).isEmpty());
        }
    }
    QVERIFY(lines.at(16).contains(QChar(0x2714)));
}

void TestHelp::quotedBodiesAreExact_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("body");
    QTest::newRow("Data Edit") << 3
                               << QStringLiteral(
                                      "To edit a row's data, click on the cell, pause, make edit, and click "
                                      "on another row.  Do not press the Enter/Return key as that would "
                                      "delete the row.");
    QTest::newRow("Gist") << 7
                          << QStringLiteral(
                                 "The purpose of the Gist feature is to give hints on the book's content; "
                                 "the title may not be enough to remember what the book is about.");
    QTest::newRow("Window Resizing")
        << 8
        << QStringLiteral(
               "Drag the bottom of the window to change the table width and the number of rows displayed "
               "in the table.  Location and size of the window are saved automatically between sessions.");
    QTest::newRow("Import and Export")
        << 9
        << QStringLiteral("File / Open menu item lets the User import Library data.  "
                          "File / Save As... menu item lets the User export Library "
                          "data.");
    QTest::newRow("Load and Save")
        << 10
        << QStringLiteral(
               "Quirebook automatically loads the table with existing data when Quirebook is opened and "
               "automatically saves table data when Quirebook is closed.");
    QTest::newRow("Print List")
        << 11
        << QStringLiteral(
               "Use File / Print List of Books to print the list of books [first 35 characters of Title, "
               "first 25 characters of Author(s), first 10 characters of Medium, Yes or No for Read "
               "Status]; 42 books per page.");
    QTest::newRow("Print Selected")
        << 12 << QStringLiteral("Use File / Print Selected Books to print a list of selected books.");
}

void TestHelp::quotedBodiesAreExact()
{
    QFETCH(int, section);
    QTEST(helpText().split(QLatin1Char('\r')).value(3 * (section - 1) + 1), "body");
}

void TestHelp::sentencesAreSeparatedByTwoBlanks()
{
    const QStringList lines = helpText().split(QLatin1Char('\r'));
    static const QRegularExpression oneBlank(QStringLiteral(R"([a-z)\]][.!?] [A-Z])"));
    static const QRegularExpression stray(QStringLiteral(R"([^.!?]  |   | $|^ )"));
    for (int s = 0; s < 14; ++s) {
        const QString body = lines.at(3 * s + 1);
        QVERIFY2(!oneBlank.match(body).hasMatch(), qPrintable(body));
        QVERIFY2(!stray.match(body).hasMatch(), qPrintable(body));
    }
}

void TestHelp::storedRunsAreTheSixteenRuns()
{
    const QString text = helpText();
    const QList<HelpStyleRun> runs = helpStyleRuns();
    const QList<ExpectedRun> expected = expectedRuns();
    QCOMPARE(runs.size(), expected.size());
    for (int i = 0; i < runs.size(); ++i) {
        const QString want =
            expected.at(i).text.isEmpty() ? text.split(QLatin1Char('\r')).at(16) : expected.at(i).text;
        QCOMPARE(runs.at(i).text, want);
        QCOMPARE(runs.at(i).colour, expected.at(i).colour);
        if (expected.at(i).length >= 0) {
            QCOMPARE(characterCount(runs.at(i).text), expected.at(i).length);
        }
    }
}

void TestHelp::documentCountsEachLineBreakAsOneCharacter()
{
    const QString text = helpText();
    Help* help = showHelpWindow();
    const QTextDocument* document = help->textArea()->document();
    // the document adds one paragraph separator after its last line
    QCOMPARE(document->characterCount(), text.size() + 1);
    QCOMPARE(document->blockCount(), 41);
    for (int pos = 0; pos < text.size(); ++pos) {
        const QChar want =
            text.at(pos) == QLatin1Char('\r') ? QChar(QChar::ParagraphSeparator) : text.at(pos);
        QCOMPARE(document->characterAt(pos), want);
    }
}

void TestHelp::runsAreBoldInTheirColourAndNothingElseIs()
{
    const QString text = helpText();
    const QList<Span> spans = expectedSpans(text);
    Help* help = showHelpWindow();
    QTextDocument* document = help->textArea()->document();

    QList<const Span*> owner(text.size(), nullptr);
    for (const Span& span : spans) {
        QVERIFY(span.start >= 0);
        QTextCursor cursor(document);
        cursor.setPosition(span.start);
        cursor.setPosition(span.start + span.length, QTextCursor::KeepAnchor);
        QCOMPARE(cursor.selectedText(), text.mid(span.start, span.length));
        for (int pos = span.start; pos < span.start + span.length; ++pos) {
            owner[pos] = &span;
        }
    }
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            for (int pos = fragment.position(); pos < fragment.position() + fragment.length(); ++pos) {
                const Span* span = owner.at(pos);
                const QString where = QStringLiteral("at %1: %2").arg(pos).arg(text.mid(pos, 20));
                QVERIFY2((format.fontWeight() == QFont::Bold) == (span != nullptr), qPrintable(where));
                const QColor colour =
                    format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : kBlack;
                QVERIFY2(colour == (span ? span->colour : kBlack), qPrintable(where));
            }
        }
    }
}

void TestHelp::opensWithCaretAtStartAndNothingSelected()
{
    Help* help = showHelpWindow();
    QTextEdit* area = help->textArea();
    QCOMPARE(area->textCursor().position(), 0);
    QVERIFY(!area->textCursor().hasSelection());
    QCOMPARE(area->verticalScrollBar()->value(), 0);
}

void TestHelp::pushButtonShowsSelectionInCharacters_data()
{
    QTest::addColumn<QString>("typedFirst");
    QTest::addColumn<QString>("select");
    QTest::addColumn<int>("typedCharacters");
    QTest::addColumn<int>("length");
    QTest::newRow("Data Entry:") << QString() << QStringLiteral("Data Entry:") << 0 << 11;
    QTest::newRow("nothing selected") << QString() << QString() << 0 << 0;
    QTest::newRow("Icon Credit: after the check mark")
        << QString() << QStringLiteral("Icon Credit:") << 0 << 12;
    QTest::newRow("a typed pair counts once")
        << QString::fromUtf8("\xF0\x9F\x93\x9A") << QStringLiteral("Data Entry:") << 1 << 11;
}

void TestHelp::pushButtonShowsSelectionInCharacters()
{
    QFETCH(QString, typedFirst);
    QFETCH(QString, select);
    QFETCH(int, typedCharacters);
    QFETCH(int, length);
    FakePlatform fake;
    Help* help = showHelpWindow();
    QTextEdit* area = help->textArea();
    area->textCursor().insertText(typedFirst);
    const int textAt = select.isEmpty() ? 0 : static_cast<int>(helpText().indexOf(select));
    QTextCursor cursor(area->document());
    cursor.setPosition(typedFirst.size() + textAt);
    cursor.setPosition(typedFirst.size() + textAt + select.size(), QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);

    help->findChild<QPushButton*>(QStringLiteral("PushButton1"))->click();

    QCOMPARE(fake.messages,
             QStringList{QStringLiteral("Start: %1 Length: %2").arg(typedCharacters + textAt).arg(length)});
    QCOMPARE(area->textCursor().selectedText(), select);
}

void TestHelp::selectionIsHiddenWithoutFocus()
{
    Help* help = showHelpWindow();
    QTextEdit* area = help->textArea();
    area->clearFocus();
    QVERIFY(!area->hasFocus());
    const QImage before = area->viewport()->grab().toImage();
    QTextCursor cursor(area->document());
    cursor.setPosition(0);
    cursor.setPosition(300, QTextCursor::KeepAnchor); // the first heading and most of its body
    area->setTextCursor(cursor);
    QCOMPARE(area->viewport()->grab().toImage(), before);
    QCOMPARE(area->textCursor().selectedText().size(), 300);
}

void TestHelp::windowHasItsFixedLayout()
{
    Help* help = showHelpWindow();
    help->setMenuBar(new QMenuBar(help));
    help->adjustSize();
    QCOMPARE(help->windowTitle(), QStringLiteral("Quirebook Help"));
    QCOMPARE(help->centralWidget()->size(), QSize(440, 350));
    QCOMPARE(help->minimumSize(), help->maximumSize());
    const Qt::WindowFlags flags = help->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowFullscreenButtonHint));

    QTextEdit* area = help->findChild<QTextEdit*>(QStringLiteral("TextArea1"));
    QVERIFY(area);
    QCOMPARE(area->geometry(), QRect(20, 20, 400, 310));
    QVERIFY(!area->isReadOnly());
    QVERIFY(area->tabChangesFocus());
    QVERIFY(area->acceptRichText());
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(area->verticalScrollBar()->maximum() > 0); // the text is longer than the area

    auto* button = help->findChild<QPushButton*>(QStringLiteral("PushButton1"));
    QVERIFY(button);
    QCOMPARE(button->geometry(), QRect(467, 335, 15, 15));
    QVERIFY(button->text().isEmpty());
    QVERIFY(!help->centralWidget()->rect().intersects(button->geometry()));

    QCOMPARE(nextTabStop(help), area);
    QCOMPARE(nextTabStop(area), button);
}

void TestHelp::opensFullyOnScreen_data()
{
    QTest::addColumn<QPoint>("offset");
    // Where the window was put, from the bottom right corner of the screen.
    QTest::newRow("bottom below the screen") << QPoint(-500, -100);
    QTest::newRow("right edge beyond the screen") << QPoint(-50, -450);
    QTest::newRow("both") << QPoint(-10, -10);
    QTest::newRow("placed by nobody") << QPoint();
}

void TestHelp::opensFullyOnScreen()
{
    QFETCH(QPoint, offset);
    Help help;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    if (!offset.isNull()) {
        help.move(available.bottomRight() + offset);
    }
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QTRY_VERIFY2(available.contains(help.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(help.frameGeometry().x())
                                .arg(help.frameGeometry().y())
                                .arg(help.frameGeometry().width())
                                .arg(help.frameGeometry().height())));
}

void TestHelp::showingTwiceKeepsOneWindow()
{
    Help* first = showHelpWindow();
    Help* second = showHelpWindow();
    QCOMPARE(second, first);
    QCOMPARE(openHelpWindows(), 1);
}

void TestHelp::closingLosesTheTyping()
{
    const QString stored = helpText();
    Help* help = showHelpWindow();
    help->textArea()->textCursor().insertText(QStringLiteral("typed by the user "));
    QVERIFY(help->textArea()->toPlainText().startsWith(QStringLiteral("typed")));
    help->close();
    settle();
    QVERIFY(!openWindow<Help>());

    Help* again = showHelpWindow();
    QVERIFY(again->isVisible());
    QCOMPARE(again->textArea()->document()->toRawText(),
             QString(stored).replace(QLatin1Char('\r'), QChar::ParagraphSeparator));
    QTextCursor cursor(again->textArea()->document());
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
}

void TestHelp::printCommandIsTheWindowsOnlyHandler()
{
    FakePlatform fake; // the print dialog is cancelled
    Help* help = showHelpWindow();
    QCOMPARE(help->commands().names(), QStringList{QStringLiteral("FilePrintHelp")});
    QVERIFY(help->commands().run(QStringLiteral("FilePrintHelp")));
    QCOMPARE(fake.printDialogs, 1);
    QVERIFY(fake.messages.isEmpty());
    settle();
    QVERIFY(!openWindow<Help>());
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
