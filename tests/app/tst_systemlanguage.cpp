// Started with a German system locale: the application object loads Qt's translations for it, so the
// standard buttons are German, while the program's own captions stay as they are.

#include "FakePlatform.h"
#include "app/App.h"
#include "state/ModuleState.h"
#include "support/PrivateHome.h"
#include "ui/main/Window1.h"
#include "ui/windows/SingleWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class SystemLanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void systemLocaleIsGerman() { QCOMPARE(QLocale::system().language(), QLocale::German); }

    void standardButtonsAreGerman_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << "Abbrechen";
        QTest::newRow("Open") << int(QDialogButtonBox::Open) << "Öffnen";
        QTest::newRow("Close") << int(QDialogButtonBox::Close) << "Schließen";
    }
    void standardButtonsAreGerman()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        const auto which = static_cast<QDialogButtonBox::StandardButton>(button);
        QDialogButtonBox box{which};
        QCOMPARE(box.button(which)->text().remove(u'&'), text);
    }

    void ownCaptionsStayAsTheyAre_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("Label5") << "Label5"
                                << "Author(s):";
        QTest::newRow("Label10") << "Label10"
                                 << "Click on Column Titles to Sort.";
        QTest::newRow("AddRow") << "AddRow"
                                << "Add Book";
        QTest::newRow("DeleteRow") << "DeleteRow"
                                   << "Remove Book";
        QTest::newRow("MyFind") << "MyFind"
                                << "Find";
        QTest::newRow("MakeScreenshot") << "MakeScreenshot"
                                        << "Screenshot";
        QTest::newRow("MyGist") << "MyGist"
                                << "Gist";
    }
    void ownCaptionsStayAsTheyAre()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        Window1* w = mainWindow();
        QObject* found = w->findChild<QObject*>(control);
        QVERIFY(found);
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(found)) {
            shown = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(found)) {
            shown = button->text();
        }
        QCOMPARE(shown, text);
    }

    void menusStayAsTheyAre()
    {
        QStringList titles;
        for (QAction* a : mainWindow()->menuBar()->actions()) {
            titles << a->text().remove(u'&').trimmed();
        }
        QCOMPARE(titles, (QStringList{"File", "Edit", "Check for Update", "Help"}));
        // Shortcuts are read from their English names; a German "Strg" must not undo that.
        const auto* undo = mainWindow()->findChild<QAction*>(QStringLiteral("EditUndo"));
        QVERIFY(undo);
        QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        const auto* open = mainWindow()->findChild<QAction*>(QStringLiteral("FileOpen"));
        QVERIFY(open);
        QCOMPARE(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    }

    void cleanupTestCase() { closeWindow<Window1>(); }
};

int main(int argc, char** argv)
{
    PrivateHome home;
    if (!home.isValid()) {
        return 2;
    }
    resetModuleState();
    FakePlatform fake;
    App app(argc, argv);
    if (app.claimPreferencesFolder() >= 0) {
        return 2;
    }
    Window1::setQuitRequest([] {});
    SystemLanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_systemlanguage.moc"
