// Spell checking in the help window's text area: the real highlighter on the real text area, its
// context menu, the personal word list, and a machine without dictionaries.
#include "spelling/SpellChecker.h"
#include "state/ModuleState.h"
#include "support/PrivateHome.h"
#include "ui/windows/Help.h"
#include "ui/windows/SpellHighlighter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <memory>

namespace {

// The words of the text area that carry the red spell-check underline.
QStringList markedWords(const QTextEdit* area)
{
    QStringList out;
    for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
        const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
        for (const QTextLayout::FormatRange& r : ranges) {
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline &&
                r.format.underlineColor() == QColor(Qt::red)) {
                out << block.text().mid(r.start, r.length);
            }
        }
    }
    return out;
}

// Replaces the text area's content by typing, as a person would.
void typeInto(QTextEdit* area, const QString& text)
{
    area->setFocus();
    area->selectAll();
    QTest::keyClick(area, Qt::Key_Delete);
    QTest::keyClicks(area, text);
}

// Right-clicks the text area on the first letter of word and returns the menu that opens.
QMenu* contextMenuOn(QTextEdit* area, const QString& word)
{
    const int at = static_cast<int>(area->toPlainText().indexOf(word));
    if (at < 0) {
        return nullptr;
    }
    QTextCursor cursor(area->document());
    cursor.setPosition(at + 1);
    const QPoint position = area->cursorRect(cursor).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, area->viewport()->mapToGlobal(position));
    QApplication::sendEvent(area->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList captions(const QMenu* menu, const QString& objectName)
{
    QStringList out;
    const QList<QAction*> actions = menu->actions();
    for (const QAction* a : actions) {
        if (a->objectName() == objectName) {
            out << a->text();
        }
    }
    return out;
}

QAction* actionNamed(const QMenu* menu, const QString& objectName, const QString& text = QString())
{
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions) {
        if (a->objectName() == objectName && (text.isEmpty() || a->text() == text)) {
            return a;
        }
    }
    return nullptr;
}

// Saves a picture of widget when QB_SCREENSHOT_DIR names a folder (for looking at by hand).
void keepPicture(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("QB_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

} // namespace

class TestHelpSpelling : public QObject
{
    Q_OBJECT
    PrivateHome m_home;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedWordsAreMarked_data();
    void typedWordsAreMarked();
    void helpTextKeepsTextAndStyles();
    void menuOffersSuggestions();
    void suggestionReplacesTheWord();
    void addToDictionaryPersists();
    void withoutDictionaryNothingIsMarked();

private:
    std::unique_ptr<Help> m_help;
    QTextEdit* area() const { return m_help->textArea(); }
};

void TestHelpSpelling::initTestCase()
{
    if (!QFile::exists(QStringLiteral("/usr/share/hunspell/en_US.dic"))) {
        QSKIP("the en_US Hunspell dictionary (hunspell-en-us) is not installed");
    }
}

void TestHelpSpelling::init()
{
    QFile::remove(Help::personalWordListPath());
    Help::setDictionaryFolders({});
    m_help = std::make_unique<Help>();
    m_help->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_help.get()));
    QCoreApplication::processEvents();
}

void TestHelpSpelling::cleanup()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    m_help.reset();
    Help::setDictionaryFolders({});
    QFile::remove(Help::personalWordListPath());
}

void TestHelpSpelling::typedWordsAreMarked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("marked");

    QTest::newRow("three misspellings") << "teh recieve wrods" << QStringList{"teh", "recieve", "wrods"};
    QTest::newRow("spelt right") << "the receive words" << QStringList();
    QTest::newRow("among good words") << "Books are wrods on paper." << QStringList{"wrods"};
    QTest::newRow("apostrophe inside a word") << "don't it's" << QStringList();
    QTest::newRow("numbers are not words") << "42 books, 35 characters, 2nd" << QStringList();
    QTest::newRow("each line") << "first teh\rsecond wrods" << QStringList{"teh", "wrods"};
}

void TestHelpSpelling::typedWordsAreMarked()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, marked);
    typeInto(area(), typed);
    QCOMPARE(area()->toPlainText(), QString(typed).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    QCOMPARE(markedWords(area()), marked);
    if (QTest::currentDataTag() == QLatin1String("three misspellings")) {
        keepPicture(m_help.get(), QStringLiteral("help-marked-words"));
    }
}

void TestHelpSpelling::helpTextKeepsTextAndStyles()
{
    // A help window without the highlighter has the same document: text, styles and undo history.
    Help::setDictionaryFolders({QStringLiteral("/nonexistent")});
    Help plain;
    QCOMPARE(area()->toHtml(), plain.textArea()->toHtml());
    QVERIFY(!area()->document()->isUndoAvailable());
    QCOMPARE(area()->document()->isModified(), plain.textArea()->document()->isModified());
    // The marks live in the layout only: the copy that printing lays out carries none.
    const std::unique_ptr<QTextDocument> printed(area()->document()->clone());
    for (QTextBlock block = printed->begin(); block.isValid(); block = block.next()) {
        QVERIFY(block.layout()->formats().isEmpty());
    }
}

void TestHelpSpelling::menuOffersSuggestions()
{
    typeInto(area(), QStringLiteral("teh recieve wrods"));
    QMenu* menu = contextMenuOn(area(), QStringLiteral("recieve"));
    QVERIFY(menu);
    keepPicture(menu, QStringLiteral("help-suggestions-menu"));
    const QStringList suggestions = captions(menu, QStringLiteral("SpellSuggestion"));
    QVERIFY2(!suggestions.isEmpty() && suggestions.size() <= 5, qPrintable(suggestions.join(',')));
    QVERIFY(suggestions.contains(QStringLiteral("receive")));
    QCOMPARE(captions(menu, QStringLiteral("SpellAddToDictionary")), QStringList{"Add to Dictionary"});
    // The suggestions come first; the usual editing items stay.
    QCOMPARE(menu->actions().constFirst()->objectName(), QStringLiteral("SpellSuggestion"));
    QVERIFY(menu->actions().size() > suggestions.size() + 2);
    menu->close();

    // Over a word spelt right the menu is the usual one.
    QMenu* plain = contextMenuOn(area(), QStringLiteral("teh"));
    QVERIFY(plain);
    plain->close();
    typeInto(area(), QStringLiteral("the words"));
    QMenu* usual = contextMenuOn(area(), QStringLiteral("words"));
    QVERIFY(usual);
    QVERIFY(captions(usual, QStringLiteral("SpellSuggestion")).isEmpty());
    QVERIFY(!actionNamed(usual, QStringLiteral("SpellAddToDictionary")));
}

void TestHelpSpelling::suggestionReplacesTheWord()
{
    typeInto(area(), QStringLiteral("teh recieve wrods"));
    QMenu* menu = contextMenuOn(area(), QStringLiteral("recieve"));
    QVERIFY(menu);
    QAction* receive = actionNamed(menu, QStringLiteral("SpellSuggestion"), QStringLiteral("receive"));
    QVERIFY(receive);
    receive->trigger();
    QCOMPARE(area()->toPlainText(), QStringLiteral("teh receive wrods"));
    QCOMPARE(markedWords(area()), (QStringList{"teh", "wrods"}));
}

void TestHelpSpelling::addToDictionaryPersists()
{
    typeInto(area(), QStringLiteral("teh recieve wrods"));
    QMenu* menu = contextMenuOn(area(), QStringLiteral("wrods"));
    QVERIFY(menu);
    actionNamed(menu, QStringLiteral("SpellAddToDictionary"))->trigger();
    QCOMPARE(area()->toPlainText(), QStringLiteral("teh recieve wrods"));
    QCOMPARE(markedWords(area()), (QStringList{"teh", "recieve"}));

    QFile list(Help::personalWordListPath());
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), QByteArray("wrods\n"));
    QVERIFY(QFileInfo(list).absolutePath() == QDir(preferencesFolder()).absolutePath());

    // A new window, and a checker of its own, read the word back.
    m_help = std::make_unique<Help>();
    m_help->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_help.get()));
    typeInto(area(), QStringLiteral("teh wrods"));
    QCOMPARE(area()->toPlainText(), QStringLiteral("teh wrods"));
    QCOMPARE(markedWords(area()), QStringList{"teh"});
    SpellChecker checker(QStringLiteral("en_US"), systemDictionaryFolders(), Help::personalWordListPath());
    QVERIFY(checker.isCorrect(QStringLiteral("wrods")));
}

void TestHelpSpelling::withoutDictionaryNothingIsMarked()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    Help::setDictionaryFolders({empty.path()});
    m_help = std::make_unique<Help>();
    m_help->show();
    QVERIFY(!m_help->spellChecker().hasDictionary());
    typeInto(area(), QStringLiteral("teh recieve wrods"));
    QCOMPARE(area()->toPlainText(), QStringLiteral("teh recieve wrods"));
    QCOMPARE(markedWords(area()), QStringList());
    QMenu* menu = contextMenuOn(area(), QStringLiteral("recieve"));
    QVERIFY(menu);
    QVERIFY(captions(menu, QStringLiteral("SpellSuggestion")).isEmpty());
    QVERIFY(!actionNamed(menu, QStringLiteral("SpellAddToDictionary")));
}

QTEST_MAIN(TestHelpSpelling)
#include "tst_helpspelling.moc"
