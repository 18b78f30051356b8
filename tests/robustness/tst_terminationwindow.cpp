// A termination signal closes the main window as File / Quit does, also while the window is in the
// middle of a command with a box up: the window goes, the settings and the catalogue are written, and
// the list file holds what the table holds when it is all over.

#include "FakePlatform.h"
#include "app/App.h"
#include "catalogue/BookListFile.h"
#include "catalogue/BookModel.h"
#include "state/ModuleState.h"
#include "support/PrivateHome.h"
#include "support/TestFiles.h"
#include "ui/main/BookTableView.h"
#include "ui/main/Window1.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QByteArray threeBooks = "Emma\tJane Austen\tPaperback\t1\t\n"
                              "Persuasion\tJane Austen\tPaperback\t0\t\n"
                              "Middlemarch\tGeorge Eliot\tHardcover\t0\tProvincial life\n";

} // namespace

class tst_TerminationWindow : public QObject
{
    Q_OBJECT

private slots:
    void closesAndSaves_data();
    void closesAndSaves();
};

void tst_TerminationWindow::closesAndSaves_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("confirmAnswer");
    QTest::newRow("idle") << "idle" << false;
    QTest::newRow("removal question, answered OK") << "remove" << true;
    QTest::newRow("removal question, cancelled") << "remove" << false;
}

void tst_TerminationWindow::closesAndSaves()
{
    QFETCH(QString, when);
    QFETCH(bool, confirmAnswer);

    QDir().mkpath(QFileInfo(bookListPath()).absolutePath());
    QFile::remove(settingsPath());
    {
        QFile list(bookListPath());
        QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(threeBooks);
    }
    int quits = 0;
    Window1::setQuitRequest([&] { ++quits; });

    FakePlatform fake;
    fake.confirmAnswer = confirmAnswer;
    QPointer<Window1> w = mainWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->model().rowCount(), 3);

    if (when == u"idle") {
        std::raise(SIGTERM);
        QTRY_VERIFY(!w || !w->isVisible());
    } else {
        // The signal arrives while the question is up; its event loop delivers it.
        fake.whileMessageShown = [] {
            std::raise(SIGTERM);
            QCoreApplication::processEvents();
        };
        // Click on the first row, as the user would, then on Remove.
        BookTableView* view = w->LB1();
        const QModelIndex first = view->model()->index(0, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("DeleteRow")), Qt::LeftButton);
        fake.whileMessageShown = nullptr;
        QTRY_VERIFY(!w || !w->isVisible());
        QCOMPARE(fake.confirmations.size(), 1);
    }

    QCOMPARE(quits, 1);
    QVERIFY(readBytes(settingsPath()).startsWith("#Window1Position "));
    const BookListRead onDisk = readBookListFile(bookListPath(), false);
    QCOMPARE(onDisk.status, BookListRead::Ok);
    if (w) {
        QVERIFY(onDisk.books == w->model().books());
    }
    QCOMPARE(onDisk.books.size(), std::size_t(when == u"remove" && confirmAnswer ? 2 : 3));

    delete w;
    Window1::setQuitRequest([] { QCoreApplication::quit(); });
}

int main(int argc, char** argv)
{
    PrivateHome home;
    if (!home.isValid()) {
        return 2;
    }
    App app(argc, argv);
    if (app.claimPreferencesFolder() >= 0) {
        return 2;
    }
    tst_TerminationWindow tc;
    // The test library's own crash handler would take SIGTERM for itself.
    QStringList arguments = app.arguments();
    arguments.insert(1, QStringLiteral("-nocrashhandler"));
    return QTest::qExec(&tc, arguments);
}

#include "tst_terminationwindow.moc"
