#include "support/PrivateHome.h"
#include "ui/main/Window1.h"
#include "ui/menus/CommandNames.h"
#include "ui/menus/CommandRouting.h"
#include "ui/menus/CommandTable.h"
#include "ui/menus/MenuBars.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A window with its own handler table; every handler writes "owner:command" into the log.
class TargetWindow : public QMainWindow, public CommandTarget
{
public:
    TargetWindow(const QString& owner, QStringList& log) : m_owner(owner), m_log(log) {}

    const CommandTable& commands() const override { return m_commands; }
    void addCommand(const QString& name, bool handled = true)
    {
        m_commands.add(name, [this, name, handled] {
            m_log << m_owner + QLatin1Char(':') + name;
            return handled;
        });
    }

private:
    QString m_owner;
    QStringList& m_log;
    CommandTable m_commands;
};

// The main window with MenuBar1 and the commands of the real main window's table, the help window with
// MenuBar2, a third window without a bar or handlers, and the application's table.
struct Desk
{
    QStringList log;
    CommandTable application;
    TargetWindow main{"main", log};
    TargetWindow help{"help", log};
    QWidget other;
    QMenuBar* bar1 = nullptr;
    QMenuBar* bar2 = nullptr;
    QLineEdit* mainField = new QLineEdit;
    QTextEdit* helpText = new QTextEdit;
    QLineEdit* otherField = new QLineEdit(&other);

    explicit Desk(const QStringList& mainCommands = Window1::commandNames(), bool withApplicationTable = true)
    {
        for (const QString& name : mainCommands) {
            main.addCommand(name);
        }
        help.addCommand(CommandName::FilePrintHelp);
        application.add(CommandName::FilePrintListofBooks, [this] {
            log << "app:FilePrintListofBooks";
            return true;
        });
        setApplicationCommands(withApplicationTable ? &application : nullptr);

        main.setMenuBar(bar1 = buildMenuBar1(&main));
        main.setCentralWidget(mainField);
        help.setMenuBar(bar2 = buildMenuBar2(&help));
        help.setCentralWidget(helpText);
        main.setGeometry(20, 40, 400, 300);
        help.setGeometry(460, 40, 400, 300);
        other.setGeometry(20, 400, 300, 100);
        for (QWidget* w : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&help), &other}) {
            w->show();
        }
    }
    ~Desk() { setApplicationCommands(nullptr); }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    QWidget* window(const QString& which)
    {
        if (which == "main") {
            return &main;
        }
        if (which == "help") {
            return &help;
        }
        return &other;
    }
    QMenuBar* bar(const QString& name) { return name == "MenuBar1" ? bar1 : bar2; }
};

bool bringForward(QWidget* w)
{
    w->raise();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

QMenu* menuHolding(const QMenuBar* bar, const QAction* item)
{
    const QList<QAction*> titles = bar->actions();
    for (const QAction* title : titles) {
        if (title->menu() && title->menu()->actions().contains(item)) {
            return title->menu();
        }
    }
    return nullptr;
}

// Opens the menu that holds the item, moves onto the item and presses Return, as a person
// choosing it with the keyboard.
void choose(QMenuBar* bar, const QString& name)
{
    QAction* item = menuItem(bar, name);
    QVERIFY2(item, qPrintable(name));
    QMenu* menu = menuHolding(bar, item);
    QVERIFY(menu);
    menu->popup(bar->mapToGlobal(QPoint(0, bar->height())));
    menu->setActiveAction(item);
    QTest::keyClick(menu, Qt::Key_Return);
    menu->hide();
}

// The names of the items that are enabled, as the person sees them when opening each menu.
QStringList enabledItems(QMenuBar* bar)
{
    QStringList out;
    const QList<QAction*> titles = bar->actions();
    for (const QAction* title : titles) {
        QMenu* menu = title->menu();
        menu->popup(bar->mapToGlobal(QPoint(0, bar->height())));
        const QList<QAction*> items = menu->actions();
        for (const QAction* item : items) {
            if (!item->isSeparator() && item->isEnabled()) {
                out << item->objectName();
            }
        }
        menu->hide();
    }
    return out;
}

void pressShortcut(const QString& keys)
{
    QWidget* target =
        QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QVERIFY(target);
    QTest::keySequence(target, QKeySequence(keys));
}

// "name|caption|shortcut" for every item of a menu, "-" standing for a separator's caption.
QStringList describe(const QMenu* menu)
{
    QStringList out;
    const QList<QAction*> items = menu->actions();
    for (const QAction* item : items) {
        const QString caption = item->isSeparator() ? QStringLiteral("-") : item->text();
        out << item->objectName() + '|' + caption + '|' +
                   item->shortcut().toString(QKeySequence::PortableText);
    }
    return out;
}

const QStringList editMenuItems = {
    "EditUndo|&Undo|Ctrl+Z",   "UntitledMenu1|-|",
    "EditCut|Cu&t|Ctrl+X",     "EditCopy|&Copy|Ctrl+C",
    "EditPaste|&Paste|Ctrl+V", "EditClear|&Delete|",
    "UntitledMenu0|-|",        "EditSelectAll|Select &All|Ctrl+A",
};

} // namespace

class TestMenus : public QObject
{
    Q_OBJECT
    PrivateHome m_home;

private slots:
    void initTestCase();
    void init();

    void menuContents_data();
    void menuContents();
    void menuRoles_data();
    void menuRoles();

    void routing_data();
    void routing();
    void windowHandlerComesFirst_data();
    void windowHandlerComesFirst();

    void enabling_data();
    void enabling();
    void enablingFollowsFrontmostWindow();
    void shortcutMeetsFreshState();

    void editEnabling_data();
    void editEnabling();
    void editCommands_data();
    void editCommands();
    void editMenuFromKeyboard_data();
    void editMenuFromKeyboard();

    void quit_data();
    void quit();
};

void TestMenus::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestMenus::init()
{
    QGuiApplication::clipboard()->clear();
}

void TestMenus::menuContents_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QStringList>("menus");
    QTest::addColumn<QList<QStringList>>("items");

    QTest::newRow("MenuBar1") << "MenuBar1"
                              << QStringList{"FileMenu|&File", "EditMenu|&Edit",
                                             "CheckforUpdateMenu|Check for Update", "HelpMenu|Help "}
                              << QList<QStringList>{
                                     {
                                         "FileOpen|Open|Ctrl+O",
                                         "FileSaveAs|Save As...|Ctrl+Shift+S",
                                         "UntitledSeparator|-|",
                                         "FilePrintSelectedBooks|Print Selected Books|Ctrl+Shift+P",
                                         "FilePrintListofBooks|Print List of Books|",
                                         "UntitledItem3|-|",
                                         "FilePrintHelp|Print Help|Ctrl+P",
                                         "UntitledItem1|-|",
                                         "FileQuit|&Quit|Ctrl+Q",
                                     },
                                     editMenuItems,
                                     {"CheckforUpdateCheckNow|Check Now|"},
                                     {"HelpShowHelp|Show Help|", "HelpAboutBox|About...|"},
                                 };
    QTest::newRow("MenuBar2") << "MenuBar2" << QStringList{"FileMenu|&File", "EditMenu|&Edit"}
                              << QList<QStringList>{{"FilePrintHelp|Print Help|Ctrl+P"}, editMenuItems};
}

void TestMenus::menuContents()
{
    QFETCH(QString, bar);
    QFETCH(QStringList, menus);
    QFETCH(QList<QStringList>, items);

    QMainWindow window;
    QMenuBar* menuBar = bar == "MenuBar1" ? buildMenuBar1(&window) : buildMenuBar2(&window);
    window.setMenuBar(menuBar);
    QCOMPARE(menuBar->objectName(), bar);
    QCOMPARE(window.menuBar(), menuBar);

    QStringList shownMenus;
    QList<QStringList> shownItems;
    const QList<QAction*> titles = menuBar->actions();
    for (const QAction* title : titles) {
        QVERIFY(title->menu());
        shownMenus << title->menu()->objectName() + '|' + title->menu()->title();
        shownItems << describe(title->menu());
    }
    QCOMPARE(shownMenus, menus);
    QCOMPARE(shownItems, items);
}

void TestMenus::menuRoles_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("role");

    QTest::newRow("Quit") << "MenuBar1"
                          << "FileQuit" << int(QAction::QuitRole);
    QTest::newRow("About") << "MenuBar1"
                           << "HelpAboutBox" << int(QAction::AboutRole);
    QTest::newRow("Check Now") << "MenuBar1"
                               << "CheckforUpdateCheckNow" << int(QAction::ApplicationSpecificRole);
    // Items whose captions Qt would otherwise guess at stay where the bar puts them.
    QTest::newRow("Show Help") << "MenuBar1"
                               << "HelpShowHelp" << int(QAction::NoRole);
    QTest::newRow("Open") << "MenuBar1"
                          << "FileOpen" << int(QAction::NoRole);
    QTest::newRow("Print Help, help window") << "MenuBar2"
                                             << "FilePrintHelp" << int(QAction::NoRole);
    QTest::newRow("Copy, help window") << "MenuBar2"
                                       << "EditCopy" << int(QAction::NoRole);
}

void TestMenus::menuRoles()
{
    QFETCH(QString, bar);
    QFETCH(QString, item);
    QFETCH(int, role);

    QMainWindow window;
    QMenuBar* menuBar = bar == "MenuBar1" ? buildMenuBar1(&window) : buildMenuBar2(&window);
    QAction* action = menuItem(menuBar, item);
    QVERIFY(action);
    QCOMPARE(int(action->menuRole()), role);
}

void TestMenus::routing_data()
{
    QTest::addColumn<QString>("frontmost");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("handled");

    QTest::newRow("Cmd+P in the main window prints help there")
        << "main"
        << ""
        << ""
        << "Ctrl+P" << QStringList{"main:FilePrintHelp"};
    QTest::newRow("Cmd+Shift+P prints the selected books")
        << "main"
        << ""
        << ""
        << "Ctrl+Shift+P" << QStringList{"main:FilePrintSelectedBooks"};
    QTest::newRow("Cmd+O opens") << "main"
                                 << ""
                                 << ""
                                 << "Ctrl+O" << QStringList{"main:FileOpen"};
    QTest::newRow("Cmd+Shift+S saves as") << "main"
                                          << ""
                                          << ""
                                          << "Ctrl+Shift+S" << QStringList{"main:FileSaveAs"};
    QTest::newRow("Cmd+P in the help window prints through its own handler")
        << "help"
        << ""
        << ""
        << "Ctrl+P" << QStringList{"help:FilePrintHelp"};
    QTest::newRow("Cmd+O in the help window does nothing") << "help"
                                                           << ""
                                                           << ""
                                                           << "Ctrl+O" << QStringList{};
    QTest::newRow("Cmd+Shift+P in the help window does nothing") << "help"
                                                                 << ""
                                                                 << ""
                                                                 << "Ctrl+Shift+P" << QStringList{};
    QTest::newRow("Cmd+P in a window without a bar does nothing") << "other"
                                                                  << ""
                                                                  << ""
                                                                  << "Ctrl+P" << QStringList{};

    QTest::newRow("Print List of Books falls back to the application")
        << "main"
        << "MenuBar1"
        << "FilePrintListofBooks"
        << "" << QStringList{"app:FilePrintListofBooks"};
    QTest::newRow("Print Help from the help window's menu") << "help"
                                                            << "MenuBar2"
                                                            << "FilePrintHelp"
                                                            << "" << QStringList{"help:FilePrintHelp"};
    QTest::newRow("Check Now") << "main"
                               << "MenuBar1"
                               << "CheckforUpdateCheckNow"
                               << "" << QStringList{"main:CheckforUpdateCheckNow"};
    QTest::newRow("Show Help") << "main"
                               << "MenuBar1"
                               << "HelpShowHelp"
                               << "" << QStringList{"main:HelpShowHelp"};
    QTest::newRow("About") << "main"
                           << "MenuBar1"
                           << "HelpAboutBox"
                           << "" << QStringList{"main:HelpAboutBox"};
    QTest::newRow("Show Help with another window frontmost does nothing") << "other"
                                                                          << "MenuBar1"
                                                                          << "HelpShowHelp"
                                                                          << "" << QStringList{};
    QTest::newRow("About with another window frontmost does nothing") << "other"
                                                                      << "MenuBar1"
                                                                      << "HelpAboutBox"
                                                                      << "" << QStringList{};
    QTest::newRow("Open with another window frontmost does nothing") << "other"
                                                                     << "MenuBar1"
                                                                     << "FileOpen"
                                                                     << "" << QStringList{};
    QTest::newRow("Print List of Books works with another window frontmost")
        << "other"
        << "MenuBar1"
        << "FilePrintListofBooks"
        << "" << QStringList{"app:FilePrintListofBooks"};
}

void TestMenus::routing()
{
    QFETCH(QString, frontmost);
    QFETCH(QString, bar);
    QFETCH(QString, item);
    QFETCH(QString, keys);
    QFETCH(QStringList, handled);

    Desk desk;
    QVERIFY(bringForward(desk.window(frontmost)));
    if (keys.isEmpty()) {
        choose(desk.bar(bar), item);
    } else {
        pressShortcut(keys);
    }
    QCOMPARE(desk.log, handled);
}

void TestMenus::windowHandlerComesFirst_data()
{
    QTest::addColumn<bool>("windowReportsHandled");
    QTest::addColumn<QStringList>("handled");

    QTest::newRow("handled by the window") << true << QStringList{"main:FilePrintListofBooks"};
    QTest::newRow("left unhandled by the window")
        << false << QStringList{"main:FilePrintListofBooks", "app:FilePrintListofBooks"};
}

void TestMenus::windowHandlerComesFirst()
{
    QFETCH(bool, windowReportsHandled);
    QFETCH(QStringList, handled);

    Desk desk;
    desk.main.addCommand("FilePrintListofBooks", windowReportsHandled);
    QVERIFY(bringForward(&desk.main));
    choose(desk.bar1, "FilePrintListofBooks");
    QCOMPARE(desk.log, handled);
}

void TestMenus::enabling_data()
{
    QTest::addColumn<QString>("frontmost");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<bool>("applicationTable");
    QTest::addColumn<QStringList>("enabled");

    QTest::newRow("main window frontmost")
        << "main"
        << "MenuBar1" << true
        << QStringList{"FileOpen",      "FileSaveAs", "FilePrintSelectedBooks", "FilePrintListofBooks",
                       "FilePrintHelp", "FileQuit",   "CheckforUpdateCheckNow", "HelpShowHelp",
                       "HelpAboutBox"};
    QTest::newRow("main window frontmost, no application handlers")
        << "main"
        << "MenuBar1" << false << QStringList{"FileOpen",      "FileSaveAs",  "FilePrintSelectedBooks",
                                              "FilePrintHelp", "FileQuit",    "CheckforUpdateCheckNow",
                                              "HelpShowHelp",  "HelpAboutBox"};
    QTest::newRow("help window frontmost") << "help"
                                           << "MenuBar2" << true << QStringList{"FilePrintHelp"};
    QTest::newRow("another window frontmost, main window's bar")
        << "other"
        << "MenuBar1" << true
        << QStringList{"FilePrintListofBooks", "FileQuit", "HelpShowHelp", "HelpAboutBox"};
    QTest::newRow("another window frontmost, no application handlers")
        << "other"
        << "MenuBar1" << false << QStringList{"FileQuit", "HelpShowHelp", "HelpAboutBox"};
    QTest::newRow("another window frontmost, help window's bar") << "other"
                                                                 << "MenuBar2" << true << QStringList{};
}

void TestMenus::enabling()
{
    QFETCH(QString, frontmost);
    QFETCH(QString, bar);
    QFETCH(bool, applicationTable);
    QFETCH(QStringList, enabled);

    Desk desk(Window1::commandNames(), applicationTable);
    QVERIFY(bringForward(desk.window(frontmost)));
    // The focus sits in an empty field and the clipboard is empty, so no Edit item can act.
    QCOMPARE(enabledItems(desk.bar(bar)), enabled);
}

void TestMenus::enablingFollowsFrontmostWindow()
{
    Desk desk;
    QAction* open = menuItem(desk.bar1, "FileOpen");
    QAction* printHelp = menuItem(desk.bar2, "FilePrintHelp");
    QAction* showHelp = menuItem(desk.bar1, "HelpShowHelp");

    QVERIFY(bringForward(&desk.main));
    QVERIFY(open->isEnabled());
    QVERIFY(showHelp->isEnabled());
    QVERIFY(bringForward(&desk.other));
    QVERIFY(!open->isEnabled());
    QVERIFY(!printHelp->isEnabled());
    QVERIFY(showHelp->isEnabled());
    QVERIFY(bringForward(&desk.help));
    QVERIFY(printHelp->isEnabled());
    QVERIFY(!open->isEnabled());
    QVERIFY(bringForward(&desk.main));
    QVERIFY(open->isEnabled());
}

void TestMenus::shortcutMeetsFreshState()
{
    // The main window gains its Open handler while it is frontmost: nothing about focus or the
    // frontmost window changes before the shortcut is pressed.
    Desk desk(QStringList{"FilePrintHelp"});
    QVERIFY(bringForward(&desk.main));
    QVERIFY(!menuItem(desk.bar1, "FileOpen")->isEnabled());
    desk.main.addCommand("FileOpen");
    pressShortcut("Ctrl+O");
    QCOMPARE(desk.log, QStringList{"main:FileOpen"});
}

namespace {

struct EditCase
{
    QString kind; // "line", "text", "plain" or "button"
    QString text;
    int selectionStart = 0;
    int selectionLength = 0;
    QString typed;
    bool readOnly = false;
    bool password = false;

    static EditCase make(const QString& kind, const QString& text, int start, int length)
    {
        EditCase c;
        c.kind = kind;
        c.text = text;
        c.selectionStart = start;
        c.selectionLength = length;
        return c;
    }
    EditCase asReadOnly() const
    {
        EditCase c = *this;
        c.readOnly = true;
        return c;
    }
    EditCase asPassword() const
    {
        EditCase c = *this;
        c.password = true;
        return c;
    }
    EditCase typing(const QString& keys) const
    {
        EditCase c = *this;
        c.typed = keys;
        return c;
    }
};

EditCase field(const QString& text, int start = 0, int length = 0)
{
    return EditCase::make("line", text, start, length);
}
EditCase textArea(const QString& text, int start = 0, int length = 0)
{
    return EditCase::make("text", text, start, length);
}
EditCase plainText(const QString& text, int start = 0, int length = 0)
{
    return EditCase::make("plain", text, start, length);
}
EditCase button()
{
    return EditCase::make("button", "", 0, 0);
}

QWidget* makeEditor(const EditCase& c)
{
    if (c.kind == "line") {
        auto* e = new QLineEdit(c.text);
        e->setReadOnly(c.readOnly);
        e->setEchoMode(c.password ? QLineEdit::Password : QLineEdit::Normal);
        return e;
    }
    if (c.kind == "text") {
        auto* e = new QTextEdit;
        e->setPlainText(c.text);
        e->setReadOnly(c.readOnly);
        return e;
    }
    if (c.kind == "plain") {
        auto* e = new QPlainTextEdit(c.text);
        e->setReadOnly(c.readOnly);
        return e;
    }
    return new QPushButton("Add");
}

template <typename T>
void selectIn(T* e, int start, int length)
{
    QTextCursor cursor = e->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    e->setTextCursor(cursor);
}

void prepare(QWidget* editor, const EditCase& c)
{
    if (!c.typed.isEmpty()) {
        QTest::keyClicks(editor, c.typed);
    }
    if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        if (c.selectionLength > 0) {
            e->setSelection(c.selectionStart, c.selectionLength);
        } else if (c.typed.isEmpty()) {
            e->setCursorPosition(c.selectionStart);
        }
    } else if (auto* e = qobject_cast<QTextEdit*>(editor); e && c.typed.isEmpty()) {
        selectIn(e, c.selectionStart, c.selectionLength);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(editor); e && c.typed.isEmpty()) {
        selectIn(e, c.selectionStart, c.selectionLength);
    }
}

QString textOf(const QWidget* editor)
{
    if (auto* e = qobject_cast<const QLineEdit*>(editor)) {
        return e->text();
    }
    if (auto* e = qobject_cast<const QTextEdit*>(editor)) {
        return e->toPlainText();
    }
    return qobject_cast<const QPlainTextEdit*>(editor)->toPlainText();
}

QString selectionOf(const QWidget* editor)
{
    if (auto* e = qobject_cast<const QLineEdit*>(editor)) {
        return e->selectedText();
    }
    if (auto* e = qobject_cast<const QTextEdit*>(editor)) {
        return e->textCursor().selectedText();
    }
    return qobject_cast<const QPlainTextEdit*>(editor)->textCursor().selectedText();
}

// A main window whose only control is the editor, focused and frontmost.
struct EditDesk
{
    QStringList log;
    TargetWindow window{"main", log};
    QMenuBar* bar = buildMenuBar1(&window);
    QWidget* editor;

    explicit EditDesk(const EditCase& c) : editor(makeEditor(c))
    {
        window.setMenuBar(bar);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(editor);
        layout->addWidget(new QPushButton("elsewhere"));
        window.setCentralWidget(content);
        window.resize(400, 300);
        window.show();
    }
    bool ready()
    {
        if (!bringForward(&window)) {
            return false;
        }
        editor->setFocus();
        return QApplication::focusWidget() == editor;
    }
};

QStringList enabledEditItems(QMenuBar* bar)
{
    QStringList out;
    const QStringList all = enabledItems(bar);
    for (const QString& name : all) {
        if (name.startsWith("Edit")) {
            out << name;
        }
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(EditCase)

void TestMenus::editEnabling_data()
{
    QTest::addColumn<EditCase>("editCase");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("enabled");

    const QStringList everyEditAfterUndo = {"EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"};

    QTest::newRow("empty field, empty clipboard") << field("") << "" << QStringList{};
    QTest::newRow("empty field, text on the clipboard") << field("") << "x" << QStringList{"EditPaste"};
    QTest::newRow("text without selection") << field("Emma") << "" << QStringList{"EditSelectAll"};
    QTest::newRow("selection") << field("Emma", 1, 2) << "x" << everyEditAfterUndo;
    QTest::newRow("read-only selection")
        << field("Emma", 1, 2).asReadOnly() << "x" << QStringList{"EditCopy", "EditSelectAll"};
    QTest::newRow("password selection")
        << field("Emma", 1, 2).asPassword() << "x" << QStringList{"EditPaste", "EditClear", "EditSelectAll"};
    QTest::newRow("typed text can be undone")
        << field("").typing("Emma") << "" << QStringList{"EditUndo", "EditSelectAll"};
    QTest::newRow("text area selection") << textArea("Emma", 1, 2) << "x" << everyEditAfterUndo;
    QTest::newRow("text area, nothing selected") << textArea("Emma") << "" << QStringList{"EditSelectAll"};
    QTest::newRow("read-only text area")
        << textArea("Emma", 1, 2).asReadOnly() << "x" << QStringList{"EditCopy", "EditSelectAll"};
    QTest::newRow("typing in the text area can be undone")
        << textArea("").typing("Emma") << "" << QStringList{"EditUndo", "EditSelectAll"};
    QTest::newRow("plain text selection") << plainText("Emma", 1, 2) << "x" << everyEditAfterUndo;
    QTest::newRow("a button has the focus") << button() << "x" << QStringList{};
}

void TestMenus::editEnabling()
{
    QFETCH(EditCase, editCase);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, enabled);

    EditDesk desk(editCase);
    QVERIFY(desk.ready());
    prepare(desk.editor, editCase);
    QGuiApplication::clipboard()->setText(clipboard);
    QCOMPARE(enabledEditItems(desk.bar), enabled);
}

void TestMenus::editCommands_data()
{
    QTest::addColumn<EditCase>("editCase");
    QTest::addColumn<QString>("clipboardBefore");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("clipboardAfter");
    QTest::addColumn<QString>("selectionAfter");

    QTest::newRow("cut from a field") << field("Moby Dick", 0, 4) << ""
                                      << "EditCut"
                                      << " Dick"
                                      << "Moby"
                                      << "";
    QTest::newRow("copy from a field") << field("Moby Dick", 5, 4) << ""
                                       << "EditCopy"
                                       << "Moby Dick"
                                       << "Dick"
                                       << "Dick";
    QTest::newRow("paste at the cursor") << field("Moby Dick", 0, 0) << "Herman "
                                         << "EditPaste"
                                         << "Herman Moby Dick"
                                         << "Herman "
                                         << "";
    QTest::newRow("paste over the selection") << field("Moby Dick", 0, 4) << "Mobius"
                                              << "EditPaste"
                                              << "Mobius Dick"
                                              << "Mobius"
                                              << "";
    QTest::newRow("delete leaves the clipboard alone") << field("Moby Dick", 4, 5) << "keep"
                                                       << "EditClear"
                                                       << "Moby"
                                                       << "keep"
                                                       << "";
    QTest::newRow("select all in a field") << field("Moby Dick", 2, 0) << ""
                                           << "EditSelectAll"
                                           << "Moby Dick"
                                           << ""
                                           << "Moby Dick";
    QTest::newRow("undo typing in a field") << field("").typing("Ahab") << ""
                                            << "EditUndo"
                                            << ""
                                            << ""
                                            << "";
    QTest::newRow("cut from the text area") << textArea("Moby Dick", 0, 4) << ""
                                            << "EditCut"
                                            << " Dick"
                                            << "Moby"
                                            << "";
    QTest::newRow("copy from the text area") << textArea("Moby Dick", 5, 4) << ""
                                             << "EditCopy"
                                             << "Moby Dick"
                                             << "Dick"
                                             << "Dick";
    QTest::newRow("paste into the text area") << textArea("Moby Dick", 0, 0) << "Herman "
                                              << "EditPaste"
                                              << "Herman Moby Dick"
                                              << "Herman "
                                              << "";
    QTest::newRow("delete in the text area") << textArea("Moby Dick", 4, 5) << "keep"
                                             << "EditClear"
                                             << "Moby"
                                             << "keep"
                                             << "";
    QTest::newRow("delete in plain text") << plainText("Moby Dick", 0, 5) << ""
                                          << "EditClear"
                                          << "Dick"
                                          << ""
                                          << "";
    QTest::newRow("cut is refused in a read-only field") << field("Moby Dick", 0, 4).asReadOnly() << ""
                                                         << "EditCut"
                                                         << "Moby Dick"
                                                         << ""
                                                         << "Moby";
}

void TestMenus::editCommands()
{
    QFETCH(EditCase, editCase);
    QFETCH(QString, clipboardBefore);
    QFETCH(QString, item);
    QFETCH(QString, textAfter);
    QFETCH(QString, clipboardAfter);
    QFETCH(QString, selectionAfter);

    EditDesk desk(editCase);
    QVERIFY(desk.ready());
    prepare(desk.editor, editCase);
    QGuiApplication::clipboard()->setText(clipboardBefore);
    choose(desk.bar, item);
    QCOMPARE(textOf(desk.editor), textAfter);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    QCOMPARE(selectionOf(desk.editor), selectionAfter);
    QCOMPARE(desk.log, QStringList{});
}

void TestMenus::editMenuFromKeyboard_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<EditCase>("editCase");
    QTest::addColumn<char>("accessKey");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("clipboardAfter");
    QTest::addColumn<QString>("selectionAfter");

    QTest::newRow("main window, line edit, Copy")
        << "MenuBar1" << field("Moby Dick", 0, 4) << 'c' << "Moby Dick"
        << "Moby"
        << "Moby";
    QTest::newRow("main window, line edit, Cut") << "MenuBar1" << field("Moby Dick", 0, 5) << 't' << "Dick"
                                                 << "Moby "
                                                 << "";
    QTest::newRow("help window, text area, Copy")
        << "MenuBar2" << textArea("Moby Dick", 5, 4) << 'c' << "Moby Dick"
        << "Dick"
        << "Dick";
    QTest::newRow("help window, text area, Delete")
        << "MenuBar2" << textArea("Moby Dick", 4, 5) << 'd' << "Moby"
        << ""
        << "";
}

// Alt+E and the item's access key, typed into the window as a person would: the bar takes the focus
// while its menu is open, and the items still belong to the field that had it.
void TestMenus::editMenuFromKeyboard()
{
    QFETCH(QString, bar);
    QFETCH(EditCase, editCase);
    QFETCH(char, accessKey);
    QFETCH(QString, textAfter);
    QFETCH(QString, clipboardAfter);
    QFETCH(QString, selectionAfter);

    QStringList log;
    TargetWindow window("main", log);
    QMenuBar* menuBar = bar == "MenuBar1" ? buildMenuBar1(&window) : buildMenuBar2(&window);
    window.setMenuBar(menuBar);
    QWidget* editor = makeEditor(editCase);
    window.setCentralWidget(editor);
    window.resize(400, 300);
    window.show();
    QVERIFY(bringForward(&window));
    editor->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    prepare(editor, editCase);
    const QString selected = selectionOf(editor);
    QVERIFY(!selected.isEmpty());

    QTest::keyClick(&window, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QCOMPARE(popup->objectName(), QStringLiteral("EditMenu"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(menuBar));
    QCOMPARE(selectionOf(editor), selected);
    for (const char* name : {"EditCut", "EditCopy", "EditClear", "EditSelectAll"}) {
        QVERIFY2(menuItem(menuBar, name)->isEnabled(), name);
    }

    QTest::keyClick(popup, accessKey);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(textOf(editor), textAfter);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(selectionOf(editor), selectionAfter);
    QCOMPARE(log, QStringList{});
}

namespace {
// Stands in for the main window: Quit must reach its close handler.
class ClosingWindow : public QMainWindow
{
public:
    ClosingWindow(QStringList& log, bool accept) : m_log(log), m_accept(accept) { setObjectName("Window1"); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        m_log << "close";
        event->setAccepted(m_accept);
    }

private:
    QStringList& m_log;
    bool m_accept;
};
} // namespace

void TestMenus::quit_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("otherFrontmost");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("stillOpen");

    QTest::newRow("Cmd+Q closes the main window") << true << false << "Ctrl+Q" << false;
    QTest::newRow("Quit from the menu") << true << false << "" << false;
    QTest::newRow("Quit from the menu with another window frontmost") << true << true << "" << false;
    QTest::newRow("a refused close keeps the window") << false << false << "Ctrl+Q" << true;
}

void TestMenus::quit()
{
    QFETCH(bool, accept);
    QFETCH(bool, otherFrontmost);
    QFETCH(QString, keys);
    QFETCH(bool, stillOpen);

    QStringList log;
    ClosingWindow window(log, accept);
    QMenuBar* bar = buildMenuBar1(&window);
    window.setMenuBar(bar);
    window.setCentralWidget(new QLineEdit);
    window.resize(300, 200);
    window.show();
    QWidget other;
    other.resize(200, 100);
    other.show();
    QVERIFY(bringForward(otherFrontmost ? &other : static_cast<QWidget*>(&window)));

    if (keys.isEmpty()) {
        choose(bar, "FileQuit");
    } else {
        pressShortcut(keys);
    }
    QCOMPARE(log, QStringList{"close"});
    QCOMPARE(window.isVisible(), stillOpen);
}

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
