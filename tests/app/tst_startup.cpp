// Starts of the program as main() makes them, each in a process of its own on the preferences folder of a
// private home: what a copy that may not run builds, reads and writes, what a copy on a folder it cannot
// write tells, and who the running copy answers.
#include "app/App.h"
#include "app/SingleInstance.h"
#include "catalogue/BookModel.h"
#include "state/ModuleState.h"
#include "support/FakePlatform.h"
#include "support/PrivateHome.h"
#include "support/TestFiles.h"
#include "ui/main/Window1.h"

#include <QLineEdit>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr uid_t ordinaryUser = 65534; // nobody

int windowCount()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        count += w->objectName() == QLatin1String("Window1") ? 1 : 0;
    }
    return count;
}

void report(const char* what, const QString& text)
{
    std::printf("%s %s\n", what, qPrintable(QString(text).replace(u'\n', u' ')));
    std::fflush(stdout);
}

// One start, as main() makes it. The fake message box lets the event loop run as a modal box does, and
// QB_SIGNAL_IN_MESSAGE sends that signal to the process while it is up; QB_ADD_BOOK adds a book once the
// window is open, then the program quits.
int startChild(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    resetModuleState();
    FakePlatform fake;
    fake.quitAnswer = true;
    App::prepareStart();
    App app(argc, argv);
    Window1::setQuitRequest([] { QCoreApplication::quit(); });
    const int signal = qEnvironmentVariableIntValue("QB_SIGNAL_IN_MESSAGE");
    fake.whileMessageShown = [&] {
        report("message", fake.messages.constLast());
        QTest::qWait(300);
        report("windows", QString::number(windowCount()));
        if (signal != 0) {
            ::kill(::getpid(), signal);
            QTest::qWait(300);
        }
    };
    const int refused = app.claimPreferencesFolder();
    report("windows", QString::number(windowCount()));
    if (refused >= 0) {
        return refused;
    }
    app.attachMenuHandlers();
    QTimer::singleShot(100, &app, [] {
        Window1* w = mainWindow();
        w->findChild<QLineEdit*>(QStringLiteral("MyTitle"))->setText(QStringLiteral("Added"));
        w->findChild<QPushButton*>(QStringLiteral("AddRow"))->click();
        report("books", QString::number(w->model().rowCount()));
        w->close();
    });
    return app.exec();
}

// Asks the copy whose socket is at path to come forward; prints its answer.
int askChild(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(3000)) {
        report("connect", socket.errorString());
        return 1;
    }
    socket.write("raise\n");
    socket.waitForBytesWritten(3000);
    QByteArray answer;
    while (socket.waitForReadyRead(2000)) {
        answer += socket.readAll();
    }
    report("answer", QString::fromLatin1(answer.trimmed()));
    return answer == "raised\n" ? 0 : 1;
}

struct FileState
{
    QByteArray bytes;
    qint64 inode = -1;
    qint64 changed = -1;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    return {readBytes(path), qint64(info.st_ino),
            qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

    const QByteArray m_list = "Emma\tAusten, Jane\tPaperback\t1\t\n";

    struct Run
    {
        QProcess::ExitStatus status = QProcess::NormalExit;
        int code = -1;
        QStringList lines;
        QStringList starting(const QString& what) const
        {
            return lines.filter(QRegularExpression(u'^' + what + u' '));
        }
    };

    Run start(const QStringList& wrapper, const QProcessEnvironment& extra = {})
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString& key : extra.keys()) {
            env.insert(key, extra.value(key));
        }
        child.setProcessEnvironment(env);
        QStringList arguments = wrapper;
        arguments << QCoreApplication::applicationFilePath() << QStringLiteral("--start");
        child.start(arguments.takeFirst(), arguments);
        if (!child.waitForStarted() || !child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            return {};
        }
        Run run;
        run.status = child.exitStatus();
        run.code = child.exitCode();
        run.lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        if (!errors.isEmpty()) {
            qInfo("child: %s", qPrintable(errors));
        }
        return run;
    }

private slots:
    void init()
    {
        resetModuleState();
        for (const QString& name : namesIn(preferencesFolder())) {
            QFile::remove(QDir(preferencesFolder()).filePath(name));
        }
        QVERIFY(writeBytes(bookListPath(), m_list));
    }

    // The lock is held by a running process (this test) that does not answer. The refused copy says so and
    // ends, with no window built, no list read, nothing written, whatever signal it gets meanwhile.
    void refusedCopyBuildsReadsAndWritesNothing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("no signal") << 0;
        QTest::newRow("SIGTERM during the message") << int(SIGTERM);
        QTest::newRow("SIGHUP during the message") << int(SIGHUP);
    }
    void refusedCopyBuildsReadsAndWritesNothing()
    {
        QFETCH(int, signal);
        QLockFile held(instanceLockPath());
        QVERIFY(held.tryLock(0));
        const QStringList namesBefore = namesIn(preferencesFolder());
        const FileState listBefore = stateOf(bookListPath());
        QThread::msleep(20); // a rewrite would change the time

        QProcessEnvironment env;
        env.insert(QStringLiteral("QB_SIGNAL_IN_MESSAGE"), QString::number(signal));
        const Run run = start({QStringLiteral("env")}, env);
        QCOMPARE(run.starting(QStringLiteral("message")).size(), 1);
        QVERIFY2(run.lines.first().contains(QStringLiteral("does not answer")),
                 qPrintable(run.lines.first()));
        QCOMPARE(run.starting(QStringLiteral("windows")).first(), QStringLiteral("windows 0"));
        if (signal == 0) {
            QCOMPARE(run.status, QProcess::NormalExit);
            QCOMPARE(run.code, 1);
        } else {
            QCOMPARE(run.status, QProcess::CrashExit); // ended by the signal, as any program
        }
        QCOMPARE(stateOf(bookListPath()), listBefore);
        QCOMPARE(namesIn(preferencesFolder()), namesBefore);
    }

    // A folder that cannot be written opens the catalogue read-only, says why, and every save says so.
    void unwritableFolderOpensReadOnly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("cause");
        QTest::newRow("read-only file system")
            << QStringLiteral("read-only") << QStringLiteral("Read-only file system");
        QTest::newRow("full disk") << QStringLiteral("full") << QStringLiteral("No space left on device");
        QTest::newRow("not the user's to write")
            << QStringLiteral("not writable") << QStringLiteral("Permission denied");
    }
    void unwritableFolderOpensReadOnly()
    {
        QFETCH(QString, how);
        QFETCH(QString, cause);
        const QString folder = preferencesFolder();
        QStringList wrapper{QStringLiteral("env")};
        QProcessEnvironment env;
        QTemporaryDir runtime;
        if (how == u"read-only") {
            if (::geteuid() != 0) {
                QSKIP("a read-only mount needs the superuser");
            }
            wrapper = {QStringLiteral("unshare"),
                       QStringLiteral("-m"),
                       QStringLiteral("sh"),
                       QStringLiteral("-c"),
                       QStringLiteral(
                           "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\""),
                       folder};
        } else if (how == u"full") {
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QB_FAIL_WRITES));
            env.insert(QStringLiteral("QB_FAIL_WRITES_UNDER"), folder);
            env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0"));
        } else {
            if (::geteuid() != 0) {
                QSKIP("runs the start as another user, which needs the superuser");
            }
            // The folder and the list are the ordinary user's to read, not to write.
            QCOMPARE(::chmod(QFile::encodeName(QDir::homePath()).constData(), 0755), 0);
            for (QString path = folder; path.startsWith(QDir::homePath()); path = QFileInfo(path).path()) {
                QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0755), 0);
            }
            QCOMPARE(::chmod(QFile::encodeName(bookListPath()).constData(), 0644), 0);
            wrapper = {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(ordinaryUser),
                       QStringLiteral("--regid=%1").arg(ordinaryUser), QStringLiteral("--clear-groups")};
            // The socket folder is the ordinary user's own.
            QVERIFY(runtime.isValid());
            QCOMPARE(::chown(QFile::encodeName(runtime.path()).constData(), ordinaryUser, ordinaryUser), 0);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        }
        const QStringList namesBefore = namesIn(folder);
        const FileState listBefore = stateOf(bookListPath());
        const Run run = start(wrapper, env);
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, 0);
        const QStringList messages = run.starting(QStringLiteral("message"));
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages.at(0).contains(
                     QStringLiteral("cannot be written (%1); changes will not be saved").arg(cause)),
                 qPrintable(messages.at(0)));
        QVERIFY2(!messages.join(u' ').contains(QStringLiteral("Another copy")),
                 qPrintable(messages.join(u' ')));
        // The catalogue is there to look at; the add's save fails, naming the cause.
        QCOMPARE(run.starting(QStringLiteral("books")), QStringList{QStringLiteral("books 2")});
        QVERIFY2(messages.at(1).contains(QStringLiteral("could not be saved")) &&
                     messages.at(1).contains(cause),
                 qPrintable(messages.at(1)));
        QCOMPARE(stateOf(bookListPath()), listBefore);
        QCOMPARE(namesIn(folder), namesBefore);
    }

    // The running copy answers processes of its own user only, even one of another user that got past the
    // socket folder's permissions.
    void runningCopyAnswersOnlyItsUser_data()
    {
        QTest::addColumn<QStringList>("asker");
        QTest::addColumn<bool>("answered");
        QTest::newRow("the same user") << QStringList{QStringLiteral("env")} << true;
        const QStringList other{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(ordinaryUser),
                                QStringLiteral("--regid=%1").arg(ordinaryUser),
                                QStringLiteral("--clear-groups")};
        QTest::newRow("another user") << other << false;
        QTest::newRow("another user past the folder's permissions")
            << other + QStringList{QStringLiteral("--inh-caps=+dac_override"),
                                   QStringLiteral("--ambient-caps=+dac_override")}
            << false;
    }
    void runningCopyAnswersOnlyItsUser()
    {
        QFETCH(QStringList, asker);
        QFETCH(bool, answered);
        if (::geteuid() != 0 && asker.first() == u"setpriv") {
            QSKIP("runs a process of another user, which needs the superuser");
        }
        CatalogueFile catalogue(bookListPath(), instanceLockPath());
        SingleInstance first(preferencesFolder());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QCOMPARE(first.claim(catalogue), SingleInstance::Start::First);
        QVERIFY(!first.serverName().isEmpty());

        QProcess child;
        QStringList arguments = asker;
        arguments << QCoreApplication::applicationFilePath() << QStringLiteral("--ask") << first.serverName();
        child.start(arguments.takeFirst(), arguments);
        QVERIFY(child.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 20000));
        const QString output =
            QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
        QCOMPARE(child.exitCode() == 0, answered);
        QCOMPARE(raised.size(), answered ? 1 : 0);
        if (!answered && asker.size() > 4) {
            // It did get in: only the check of its user id kept it out.
            QVERIFY2(output.startsWith(QStringLiteral("answer")), qPrintable(output));
        }
    }

    // The socket lies where only the user can reach it.
    void socketFolderIsTheUsersAlone_data()
    {
        QTest::addColumn<int>("runtimeMode"); // -1: XDG_RUNTIME_DIR unset
        QTest::addColumn<bool>("runtimeUsed");
        QTest::newRow("private runtime folder") << 0700 << true;
        QTest::newRow("runtime folder open to others") << 0755 << false;
        QTest::newRow("no runtime folder") << -1 << false;
    }
    void socketFolderIsTheUsersAlone()
    {
        QFETCH(int, runtimeMode);
        QFETCH(bool, runtimeUsed);
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", saved); });
        QTemporaryDir runtime;
        if (runtimeMode < 0) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            QCOMPARE(::chmod(QFile::encodeName(runtime.path()).constData(), mode_t(runtimeMode)), 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        }
        const QString folder = privateRuntimeFolder();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(folder == runtime.path(), runtimeUsed);
        QVERIFY(QDir(folder) != QDir(QDir::tempPath()));
        struct stat info;
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_uid, ::getuid());
        QCOMPARE(int(info.st_mode & 0777), 0700);
        QCOMPARE(QFileInfo(SingleInstance(preferencesFolder()).serverName()).path(), folder);
    }
};

int main(int argc, char** argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--start") == 0) {
        return startChild(argc, argv);
    }
    if (argc == 3 && qstrcmp(argv[1], "--ask") == 0) {
        QCoreApplication app(argc, argv);
        return askChild(QString::fromLocal8Bit(argv[2]));
    }
    PrivateHome home;
    if (!home.isValid()) {
        return 2;
    }
    QApplication app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
