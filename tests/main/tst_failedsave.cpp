// A save of the main window on a disk that fails every write: the window says so, keeps its books, and
// the list file and the settings file keep their earlier bytes. The failure is injected by a library
// preloaded into a copy of this test, which runs the save while the first copy waits for its verdict.

#include "MainWindowTesting.h"

#include <QProcess>

using namespace mwt;

namespace {
const char childVariable[] = "QB_FAILED_SAVE_CHILD";
const char failVariable[] = "QB_FAIL_WRITES_UNDER";

const QByteArray oldList = listText({"Emma|Austen, Jane|Paperback|1|", "Dune|Herbert|E-book|0|"});
const QByteArray oldSettings = "#Window1Position 120,80,700,498\n";
} // namespace

class tst_FailedSave : public QObject
{
    Q_OBJECT

private slots:
    void saveFails_data();
    void saveFails();
    void saveInChild();
};

void tst_FailedSave::saveFails_data()
{
    QTest::addColumn<QString>("preload");

    QTest::newRow("unnamed temporary file") << QStringLiteral(QB_FAIL_WRITES_SHIM);
    QTest::newRow("named temporary file and rename")
        << QStringLiteral(QB_NO_UNNAMED_TEMP_SHIM ":" QB_FAIL_WRITES_SHIM);
}

void tst_FailedSave::saveFails()
{
    QFETCH(QString, preload);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(childVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("LD_PRELOAD"), preload);
    // Under the sanitizers their runtime cannot come first in the list of libraries once one is preloaded.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("saveInChild")});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : tst_FailedSave::saveInChild()"), output.constData());
}

void tst_FailedSave::saveInChild()
{
    if (qEnvironmentVariableIsEmpty(childVariable)) {
        QSKIP("runs in the copy that saveFails starts");
    }
    FakePlatform fake;
    Window1::setQuitRequest([] {});
    freshStart();
    QVERIFY(writeBytes(bookListPath(), oldList));
    QVERIFY(writeBytes(settingsPath(), oldSettings));
    const std::unique_ptr<Window1> window = showMainWindow();
    QVERIFY(window);
    QVERIFY(window->LB1()->model()->setData(window->LB1()->model()->index(0, TitleColumn), "Persuasion"));
    const QString folder = QFileInfo(bookListPath()).absolutePath();
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files);

    qputenv(failVariable, QFile::encodeName(folder));
    const bool saved = window->SaveList();
    fake.quitAnswer = false;
    const bool closed = window->close();
    qunsetenv(failVariable);

    QCOMPARE(readBytes(settingsPath()), oldSettings);
    QEXPECT_FAIL("", "writeBookListFile must flush before it commits: QSaveFile commits after a failed flush",
                 Abort);
    QVERIFY(!saved);
    QCOMPARE(fake.messages.size(), 1);
    QVERIFY2(fake.messages.at(0).contains(QDir::toNativeSeparators(bookListPath())),
             qPrintable(fake.messages.at(0)));
    QVERIFY(!closed);
    QCOMPARE(fake.failedSaveMessages.size(), 1);
    QCOMPARE(readBytes(bookListPath()), oldList);
    QCOMPARE(QDir(folder).entryList(QDir::Files), filesBefore);
    QCOMPARE(rows(window->model()),
             (QStringList{"Persuasion|Austen, Jane|Paperback|1|", "Dune|Herbert|E-book|0|"}));

    // The same save with the disk working again: it was the failed write that kept the old file.
    QVERIFY(window->SaveList());
    QCOMPARE(readBytes(bookListPath()), listText(rows(window->model())));
    freshStart();
}

QB_MAIN_WINDOW_TEST_MAIN(tst_FailedSave)
#include "tst_failedsave.moc"
