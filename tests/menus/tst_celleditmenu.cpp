// The Edit menu while a cell of the real main window's table is being edited: opened from the keyboard
// with Alt+E it must offer and do what it offers when opened with the mouse.
#include "main/MainWindowTesting.h"
#include "ui/menus/MenuBars.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using namespace mwt;

namespace {

QStringList enabledEditItems(const QMenuBar* bar)
{
    QStringList out;
    for (const QAction* title : bar->actions()) {
        if (title->menu() && title->menu()->objectName() == u"EditMenu") {
            for (const QAction* item : title->menu()->actions()) {
                if (!item->isSeparator() && item->isEnabled()) {
                    out << item->objectName();
                }
            }
        }
    }
    return out;
}

QAction* editTitle(const QMenuBar* bar)
{
    for (QAction* title : bar->actions()) {
        if (title->menu() && title->menu()->objectName() == u"EditMenu") {
            return title;
        }
    }
    return nullptr;
}

QMenu* openPopup()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

} // namespace

class TestCellEditMenu : public QObject
{
    Q_OBJECT
    MainWindowFixture m_fixture;

private slots:
    void init() { m_fixture.start(); }
    void cleanup()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        m_fixture.stop();
    }

    void keyboardActsLikeMouse_data();
    void keyboardActsLikeMouse();
    void leavingTheBarClosesTheEditor();

private:
    // F2 on the first title, "Ahab" typed over it and then selected by the keyboard: the open editor.
    QLineEdit* editFirstTitle(const QString& keysAfter);
    QMenuBar* bar() const { return m_fixture.window->menuBar(); }
};

QLineEdit* TestCellEditMenu::editFirstTitle(const QString& keysAfter)
{
    if (!m_fixture.openWith({"Moby Dick|Herman Melville|Paperback|0|"})) {
        return nullptr;
    }
    BookTableView* table = m_fixture.window->LB1();
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, TitleColumn));
    QTest::keyClick(table, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor || !table->isAncestorOf(editor)) {
        return nullptr;
    }
    QTest::keyClicks(editor, QStringLiteral("Ahab"));
    if (keysAfter == u"select") {
        QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
    }
    return editor;
}

void TestCellEditMenu::keyboardActsLikeMouse_data()
{
    QTest::addColumn<QString>("keysAfter"); // "select": Shift+Home after typing
    QTest::addColumn<char>("accessKey");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QString>("cellAfter");
    QTest::addColumn<QString>("clipboardAfter");

    const QStringList withSelection{"EditUndo",  "EditCut",   "EditCopy",
                                    "EditPaste", "EditClear", "EditSelectAll"};
    const QStringList withoutSelection{"EditUndo", "EditPaste", "EditSelectAll"};
    QTest::newRow("Cut") << "select" << 't' << withSelection << ""
                         << "Ahab";
    QTest::newRow("Copy") << "select" << 'c' << withSelection << "Ahab"
                          << "Ahab";
    QTest::newRow("Paste over the selection") << "select" << 'p' << withSelection << "Ishmael"
                                              << "Ishmael";
    QTest::newRow("Delete") << "select" << 'd' << withSelection << ""
                            << "Ishmael";
    QTest::newRow("Paste at the caret") << "" << 'p' << withoutSelection << "AhabIshmael"
                                        << "Ishmael";
}

void TestCellEditMenu::keyboardActsLikeMouse()
{
    QFETCH(QString, keysAfter);
    QFETCH(char, accessKey);
    QFETCH(QStringList, enabled);
    QFETCH(QString, cellAfter);
    QFETCH(QString, clipboardAfter);

    QGuiApplication::clipboard()->setText(QStringLiteral("Ishmael"));
    QPointer<QLineEdit> editor = editFirstTitle(keysAfter);
    QVERIFY(editor);
    const QString selected = editor->selectedText();

    // The mouse first: a click on the Edit title, then Escape.
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->actionGeometry(editTitle(bar())).center());
    QTRY_VERIFY(openPopup());
    const QStringList byMouse = enabledEditItems(bar());
    openPopup()->close();
    QTRY_VERIFY(!openPopup());
    QVERIFY(editor);
    QTRY_COMPARE(QApplication::focusWidget(), editor.data());
    QCOMPARE(byMouse, enabled);

    // The keyboard, in the same state.
    QTest::keyClick(m_fixture.window.get(), Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(openPopup());
    QCOMPARE(openPopup()->objectName(), QStringLiteral("EditMenu"));
    QVERIFY2(editor, "Alt+E closed the cell editor");
    QCOMPARE(editor->selectedText(), selected);
    QCOMPARE(enabledEditItems(bar()), byMouse);

    QTest::keyClick(openPopup(), accessKey);
    QTRY_VERIFY(!openPopup());
    QVERIFY(editor);
    QTRY_COMPARE(QApplication::focusWidget(), editor.data());
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    QTest::keyClick(editor, Qt::Key_Tab);
    QTRY_VERIFY(!editor);
    QCOMPARE(m_fixture.window->model().book(0).title, cellAfter);
}

void TestCellEditMenu::leavingTheBarClosesTheEditor()
{
    QPointer<QLineEdit> editor = editFirstTitle(QString());
    QVERIFY(editor);
    QTest::keyClick(m_fixture.window.get(), Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(openPopup());
    QVERIFY(editor);
    openPopup()->close();
    // Still in the bar: a click elsewhere takes the focus away from it and the editor.
    auto* title = control<QLineEdit>(m_fixture.window.get(), "MyTitle");
    QVERIFY(title);
    title->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(!editor);
    QCOMPARE(m_fixture.window->model().book(0).title, QStringLiteral("Ahab"));
}

QB_MAIN_WINDOW_TEST_MAIN(TestCellEditMenu)
#include "tst_celleditmenu.moc"
