// The main window's menu commands, each reached through the window's own handler table as a menu item
// reaches it, and the error paths of import and export.

#include "MainWindowTesting.h"

#include "ui/menus/CommandNames.h"
#include "ui/menus/CommandRouting.h"
#include "ui/windows/AboutBox.h"
#include "ui/windows/Help.h"
#include "ui/windows/SingleWindow.h"
#include "ui/windows/selfTest.h"

#include <QScopeGuard>

#include <sys/resource.h>
#include <unistd.h>

using namespace mwt;

namespace {

enum class Outcome
{
    HelpWindow,
    AboutBox,
    SelfTest,
    PrintedHelp,
    PrintedSelection
};

bool noWindowsOpen()
{
    return !openWindow<Help>() && !openWindow<AboutBox>() && !openWindow<selfTest>();
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class tst_Window1Commands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandOpensItsWindow_data();
    void commandOpensItsWindow();
    void printCommandCancelled_data();
    void printCommandCancelled();
    void importUnreadableChangesNothing();
    void exportFailureIsReported();

private:
    std::unique_ptr<FakePlatform> m_fake;
    std::unique_ptr<Window1> m_window;
    QTemporaryDir m_dir;
};

void tst_Window1Commands::init()
{
    freshStart();
    m_fake = std::make_unique<FakePlatform>();
    Window1::setQuitRequest([] {});
    QVERIFY(
        writeBytes(bookListPath(), listText({"Emma|Austen, Jane|Paperback|1|", "Dune|Herbert|E-book|0|"})));
    m_window = showMainWindow();
    QVERIFY(m_window);
}

void tst_Window1Commands::cleanup()
{
    closeWindow<Help>();
    closeWindow<AboutBox>();
    closeWindow<selfTest>();
    QTRY_VERIFY(noWindowsOpen());
    m_window.reset();
    m_fake.reset();
    freshStart();
}

void tst_Window1Commands::commandOpensItsWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("Show Help") << QString(CommandName::HelpShowHelp) << Outcome::HelpWindow;
    QTest::newRow("About") << QString(CommandName::HelpAboutBox) << Outcome::AboutBox;
    QTest::newRow("Check Now") << QString(CommandName::CheckforUpdateCheckNow) << Outcome::SelfTest;
    QTest::newRow("Print Help") << QString(CommandName::FilePrintHelp) << Outcome::PrintedHelp;
    QTest::newRow("Print Selected Books")
        << QString(CommandName::FilePrintSelectedBooks) << Outcome::PrintedSelection;
}

void tst_Window1Commands::commandOpensItsWindow()
{
    QFETCH(QString, command);
    QFETCH(Outcome, outcome);
    QVERIFY(Window1::commandNames().contains(command));
    QVERIFY(noWindowsOpen());
    const QString pdf = m_dir.filePath(command + ".pdf");
    m_fake->printToPdf = pdf;
    m_window->LB1()->selectRow(1);

    QVERIFY(routeCommand(command));

    switch (outcome) {
    case Outcome::HelpWindow:
        QVERIFY(openWindow<Help>());
        QVERIFY(openWindow<Help>()->isVisible());
        break;
    case Outcome::AboutBox:
        QVERIFY(openWindow<AboutBox>());
        // Placed beside the main window, 20 right of and below its content's corner.
        QCOMPARE(openWindow<AboutBox>()->geometry().topLeft(),
                 m_window->contentGeometry().topLeft() + QPoint(20, 20));
        break;
    case Outcome::SelfTest:
        QVERIFY(openWindow<selfTest>());
        QVERIFY(openWindow<selfTest>()->isVisible());
        break;
    case Outcome::PrintedHelp:
    case Outcome::PrintedSelection:
        QCOMPARE(m_fake->printDialogs, 1);
        QVERIFY(readBytes(pdf).startsWith("%PDF"));
        // Print Help closes the help window it printed from.
        QTRY_VERIFY(!openWindow<Help>());
        break;
    }
    QCOMPARE(m_fake->messages, QStringList());
    QCOMPARE(readBytes(bookListPath()),
             listText({"Emma|Austen, Jane|Paperback|1|", "Dune|Herbert|E-book|0|"}));
}

void tst_Window1Commands::printCommandCancelled_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Print Help") << QString(CommandName::FilePrintHelp);
    QTest::newRow("Print Selected Books") << QString(CommandName::FilePrintSelectedBooks);
}

void tst_Window1Commands::printCommandCancelled()
{
    QFETCH(QString, command);
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    // A cancelled dialog still counts as the command handled.
    QVERIFY(routeCommand(command));
    QCOMPARE(m_fake->printDialogs, 1);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
    QTRY_VERIFY(!openWindow<Help>());
    QCOMPARE(m_fake->messages, QStringList());
}

void tst_Window1Commands::importUnreadableChangesNothing()
{
    const QByteArray list = readBytes(bookListPath());
    const QString picked = m_dir.filePath("other books.txt");
    QVERIFY(writeBytes(picked, listText({"Other|Someone|Paperback|0|"})));
    m_fake->openAnswer = picked;
    const QStringList before = rows(m_window->model());

    // No file can be opened once every descriptor below the limit is taken (not even by the superuser):
    // the chosen file is there but cannot be read.
    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &old) == 0);
    const int lowestFree = dup(0);
    QVERIFY(lowestFree >= 0);
    close(lowestFree);
    bool handled = false;
    {
        const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_NOFILE, &old); });
        rlimit limit = old;
        limit.rlim_cur = rlim_t(lowestFree);
        QVERIFY(setrlimit(RLIMIT_NOFILE, &limit) == 0);
        handled = m_window->_FileOpen_Action();
    }

    QVERIFY(handled);
    QCOMPARE(m_fake->messages.size(), 1);
    QCOMPARE(m_fake->messages.at(0), QStringLiteral("\"%1\" could not be read. The catalogue is unchanged.")
                                         .arg(QDir::toNativeSeparators(picked)));
    QCOMPARE(rows(m_window->model()), before);
    QCOMPARE(readBytes(bookListPath()), list);
}

void tst_Window1Commands::exportFailureIsReported()
{
    // A folder below a regular file cannot be made, not even by the superuser.
    QVERIFY(writeBytes(m_dir.filePath("plain file"), "not a folder"));
    const QString target = m_dir.filePath("plain file/exported.txt");
    m_fake->saveAnswer = target;
    const QByteArray list = readBytes(bookListPath());

    QVERIFY(m_window->_FileSaveAs_Action());

    QCOMPARE(m_fake->messages.size(), 1);
    const QString message = m_fake->messages.at(0);
    QVERIFY2(message.startsWith(QStringLiteral("The books could not be exported to \"%1\" (")
                                    .arg(QDir::toNativeSeparators(target))),
             qPrintable(message));
    QVERIFY2(!message.endsWith(QStringLiteral("().")), qPrintable(message));
    QCOMPARE(readBytes(m_dir.filePath("plain file")), QByteArray("not a folder"));
    QCOMPARE(readBytes(bookListPath()), list);
    QCOMPARE(m_window->model().rowCount(), 2);
}

QB_MAIN_WINDOW_TEST_MAIN(tst_Window1Commands)
#include "tst_window1commands.moc"
