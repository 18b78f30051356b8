// The real program with no display at all: --help and --version answer on standard output; every other
// argument leads to the normal start, which needs a display unless Qt's own options name one.

#include "BuildConfig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int waitMs = 30000;

// A home folder of its own and no trace of a display in the environment.
QProcessEnvironment withoutDisplay(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("HOME"), home);
    return environment;
}

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runProgram(const QStringList& arguments, const QString& home, const QString& outputFile = {})
{
    QProcess process;
    process.setProcessEnvironment(withoutDisplay(home));
    process.setWorkingDirectory(home);
    if (!outputFile.isEmpty()) {
        process.setStandardOutputFile(outputFile);
    }
    process.start(QStringLiteral(QB_PROGRAM), arguments);
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    Run run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray firstLine(const QByteArray& text)
{
    return text.left(text.indexOf('\n'));
}

const QByteArray versionLine = QByteArray("Quirebook ") + BuildConfig::LongVersion;
const QByteArray usageLine = "Usage: quirebook [--help | --version] [Qt options]";
} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("firstLine");
        QTest::newRow("help") << QStringList{"--help"} << usageLine;
        QTest::newRow("version") << QStringList{"--version"} << versionLine;
        QTest::newRow("the first of both decides: version")
            << QStringList{"--version", "--help"} << versionLine;
        QTest::newRow("the first of both decides: help") << QStringList{"--help", "--version"} << usageLine;
        QTest::newRow("after a Qt option") << QStringList{"-style", "fusion", "--version"} << versionLine;
        QTest::newRow("after an ignored argument") << QStringList{"books.txt", "--help"} << usageLine;
    }
    void answersWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, firstLine);
        QTemporaryDir home;
        const Run run = runProgram(arguments, home.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(::firstLine(run.out), firstLine);
        QVERIFY(run.out.endsWith('\n'));
        QCOMPARE(run.err, QByteArray());
        // Answering reads and writes no file of the program's.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    void helpNamesWhatItAnswers()
    {
        QTemporaryDir home;
        const QByteArray help = runProgram({"--help"}, home.path()).out;
        for (const char* part : {"--help", "--version", "-platform", "quirebooklist.txt", "quirebook1.txt",
                                 "XDG_CONFIG_HOME", "quirebook(1)"}) {
            QVERIFY2(help.contains(part), part);
        }
    }

    void otherArgumentsAreNotAnswered_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("after the end of options") << QStringList{"--", "--help"};
        QTest::newRow("a longer word") << QStringList{"--helpful"};
        QTest::newRow("one dash") << QStringList{"-version"};
        QTest::newRow("another letter case") << QStringList{"--Version"};
        QTest::newRow("a word") << QStringList{"help"};
        QTest::newRow("Qt's platform option without its value") << QStringList{"-platform"};
    }
    void otherArgumentsAreNotAnswered()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir home;
        const Run run = runProgram(arguments, home.path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("quirebook: no display found"), run.err.constData());
    }

    void answerThatCannotBeWrittenFails_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("help") << QStringLiteral("--help");
        QTest::newRow("version") << QStringLiteral("--version");
    }
    void answerThatCannotBeWrittenFails()
    {
        QFETCH(QString, argument);
        QTemporaryDir home;
        const Run run = runProgram({argument}, home.path(), QStringLiteral("/dev/full"));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err,
                 QByteArray("quirebook: could not write to standard output: No space left on device\n"));
    }

    void qtOptionNamesThePlatform_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("one dash") << QStringList{"-platform", "offscreen"};
        QTest::newRow("two dashes") << QStringList{"--platform", "offscreen"};
    }
    void qtOptionNamesThePlatform()
    {
        QFETCH(QStringList, arguments);
        startsAndEndsCleanly(arguments);
    }

    // The test runs on a virtual display; the program is told of it by the option alone.
    void qtOptionNamesTheDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("one dash") << QStringLiteral("-display");
        QTest::newRow("two dashes") << QStringLiteral("--display");
    }
    void qtOptionNamesTheDisplay()
    {
        QFETCH(QString, option);
        const QString display = qEnvironmentVariable("DISPLAY");
        if (display.isEmpty()) {
            QSKIP("runs under xvfb-run, which gives it a display to name");
        }
        startsAndEndsCleanly({option, display});
    }

private:
    // Starts the program with arguments, waits for its window to take the preferences folder, and ends
    // it as a logout does: the window closes and writes its two files.
    void startsAndEndsCleanly(const QStringList& arguments)
    {
        QTemporaryDir home;
        const QString config = QDir(home.path()).filePath(QStringLiteral(".config"));
        QProcess process;
        process.setProcessEnvironment(withoutDisplay(home.path()));
        process.start(QStringLiteral(QB_PROGRAM), arguments);
        QVERIFY(process.waitForStarted(waitMs));
        const QString lock = QDir(config).filePath(QStringLiteral("quirebook.lock"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock) || process.state() == QProcess::NotRunning, waitMs);
        QVERIFY2(process.state() == QProcess::Running, process.readAllStandardError().constData());
        process.terminate();
        QVERIFY(process.waitForFinished(waitMs));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QFile::exists(QDir(config).filePath(QStringLiteral("quirebook1.txt"))));
        QVERIFY(QFile::exists(QDir(config).filePath(QStringLiteral("quirebooklist.txt"))));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
