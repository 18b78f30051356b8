#include "catalogue/BookListFile.h"
#include "catalogue/CatalogueFile.h"
#include "files/AtomicFile.h"
#include "settings/WindowPosition.h"
#include "spelling/SpellChecker.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct stat statOf(const QString& path)
{
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

BookTable oneBook(const QString& title)
{
    Book b;
    b.title = title;
    BookTable table;
    table.append(b);
    return table;
}

// The process id of a process that has ended.
qint64 endedProcessId()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished();
    return p.processId() > 0 ? p.processId() : 999999;
}
} // namespace

class AtomicFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void keepsTheFilesMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("read-only for all") << 0444;
        QTest::newRow("read-only for the owner") << 0400;
        QTest::newRow("owner and group") << 0640;
        QTest::newRow("private") << 0600;
        QTest::newRow("shared") << 0664;
    }
    void keepsTheFilesMode()
    {
        QFETCH(int, mode);
        const QString list = path(QStringLiteral("modes.txt"));
        QFile::remove(list);
        QVERIFY(writeBytes(list, "old\t\t\t0\t\n"));
        QCOMPARE(::chmod(QFile::encodeName(list).constData(), mode_t(mode)), 0);
        QString error;
        QVERIFY2(writeBookListFile(list, oneBook(QStringLiteral("new")), &error), qPrintable(error));
        QCOMPARE(readBytes(list), QByteArray("new\t\t\t0\t\n"));
        QCOMPARE(int(statOf(list).st_mode & 07777), mode);
    }

    void keepsTheFilesOwnerWhereAllowed()
    {
        if (::geteuid() != 0) {
            QSKIP("only the superuser may give a file to another owner");
        }
        const QString list = path(QStringLiteral("owner.txt"));
        QVERIFY(writeBytes(list, "old\t\t\t0\t\n"));
        QCOMPARE(::chown(QFile::encodeName(list).constData(), 12345, 23456), 0);
        QVERIFY(writeBookListFile(list, oneBook(QStringLiteral("new"))));
        QCOMPARE(int(statOf(list).st_uid), 12345);
        QCOMPARE(int(statOf(list).st_gid), 23456);
    }

    void writesThroughALink()
    {
        const QString target = path(QStringLiteral("elsewhere.txt"));
        const QString link = path(QStringLiteral("link.txt"));
        QVERIFY(writeBytes(target, "old\t\t\t0\t\n"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(writeBookListFile(link, oneBook(QStringLiteral("new"))));
        QVERIFY(S_ISLNK(statOf(link).st_mode));
        QCOMPARE(readBytes(target), QByteArray("new\t\t\t0\t\n"));
    }

    // The files of ours beside the list: a link at their name is replaced by the file, and what it pointed
    // at is left as it was.
    void filesOfOursReplaceALink_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("dangling");
        for (const char* writer : {"settings", "word list", "kept list"}) {
            QTest::addRow("%s, link to a file", writer) << QString::fromLatin1(writer) << false;
            QTest::addRow("%s, dangling link", writer) << QString::fromLatin1(writer) << true;
        }
    }
    void filesOfOursReplaceALink()
    {
        QFETCH(QString, writer);
        QFETCH(bool, dangling);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("quirebooklist.txt"));
        QVERIFY(writeBytes(list, "Emma\t\t\t0\t\n"));
        const QString name = writer == u"settings"    ? dir.filePath(QStringLiteral("quirebook1.txt"))
                             : writer == u"word list" ? dir.filePath(QStringLiteral("quirebookwords.txt"))
                                                      : list + u'~';
        const QString target = dir.filePath(QStringLiteral("someone else's.txt"));
        const QByteArray theirs = "not ours\n";
        if (!dangling) {
            QVERIFY(writeBytes(target, theirs));
        }
        QVERIFY(QFile::link(target, name));

        QByteArray expected;
        if (writer == u"settings") {
            QVERIFY(SaveWindowPosition(name, {1, 2, 3, 4}));
            expected = "#Window1Position 1,2,3,4\n";
        } else if (writer == u"word list") {
            QString error;
            QVERIFY2(SpellChecker(QStringLiteral("xx_XX"), {}, name)
                         .addToPersonalList(QStringLiteral("Quire"), &error),
                     qPrintable(error));
            // The words behind the link are kept, as the list's own.
            expected = dangling ? QByteArray("Quire\n") : theirs + "Quire\n";
        } else {
            CatalogueFile catalogue(list, dir.filePath(QStringLiteral("quirebook.lock")));
            QString error;
            QVERIFY2(catalogue.keepPreviousList(oneBook(QStringLiteral("Dune")), &error), qPrintable(error));
            expected = "Dune\t\t\t0\t\n";
        }
        QVERIFY(S_ISREG(statOf(name).st_mode));
        QCOMPARE(readBytes(name), expected);
        QCOMPARE(QFile::exists(target), !dangling);
        if (!dangling) {
            QCOMPARE(readBytes(target), theirs);
        }
    }

    // Without /proc QSaveFile cannot give its unnamed file a name and saves through a named one; a save then
    // still replaces the list whole, owner and mode kept.
    void savesWithAnEmptyProc()
    {
        if (::geteuid() != 0) {
            QSKIP("an empty /proc needs a mount namespace of the superuser's");
        }
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer reads its options and the threads of its leak check from /proc");
#endif
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("quirebooklist.txt"));
        QVERIFY(writeBytes(list, "old\t\t\t0\t\n"));
        QCOMPARE(::chmod(QFile::encodeName(list).constData(), 0640), 0);
        QCOMPARE(::chown(QFile::encodeName(list).constData(), 12345, 23456), 0);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(
            QStringLiteral("unshare"),
            {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral(
                 "mount -t tmpfs none /proc && [ -z \"$(ls /proc)\" ] && exec \"$0\" --save-once \"$1\""),
             QCoreApplication::applicationFilePath(), list});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        if (child.exitCode() == 3 || output.contains("mount:") || output.contains("unshare:")) {
            QSKIP(qPrintable(QStringLiteral("no mount namespace with an empty /proc here: ") +
                             QString::fromLocal8Bit(output)));
        }
        QVERIFY2(child.exitCode() == 0, output.constData());
        QCOMPARE(readBytes(list), QByteArray("new\t\t\t0\t\n"));
        QCOMPARE(int(statOf(list).st_mode & 07777), 0640);
        QCOMPARE(int(statOf(list).st_uid), 12345);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("quirebooklist.txt")});
    }

    void failedOpenNamesTheCause()
    {
        AtomicFile file(path(QStringLiteral("no such folder/list.txt")));
        QVERIFY(!file.open());
        QCOMPARE(file.errorString(), QStringLiteral("No such file or directory"));
    }

    void cancelLeavesTheOldFileAndNothingElse()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list.txt"));
        QVERIFY(writeBytes(list, "old"));
        {
            AtomicFile file(list);
            QVERIFY(file.open());
            QVERIFY(file.write(QByteArray("half of the new")));
        } // dropped without a commit
        QCOMPARE(readBytes(list), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("list.txt")});
    }

    void removesOnlyAbandonedSaveFiles()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("quirebooklist.txt"));
        const QString ended = QString::number(endedProcessId());
        const QString running = QString::number(::getpid());
        const QStringList kept = {
            // what a user names a copy of the file
            QStringLiteral("quirebooklist.txt.backup"),
            QStringLiteral("quirebooklist.txt.2024ab"),
            QStringLiteral("quirebooklist.txt.saved1"),
            QStringLiteral("quirebooklist.txt~"),
            // a save of this process, still going on, and one of the first process, which always runs
            QStringLiteral(".quirebooklist.txt.saving-%1-a1B2c3").arg(running),
            QStringLiteral(".quirebooklist.txt.saving-1-a1B2c3"),
            // not quite the name a save gives
            QStringLiteral(".quirebooklist.txt.saving-%1-a1B2c3.txt").arg(ended),
            QStringLiteral(".other.txt.saving-%1-a1B2c3").arg(ended),
        };
        const QString abandoned = QStringLiteral(".quirebooklist.txt.saving-%1-Zz9Yy8").arg(ended);
        for (const QString& name : kept + QStringList{abandoned, QStringLiteral("quirebooklist.txt")}) {
            QVERIFY(writeBytes(dir.filePath(name), "x"));
        }
        QCOMPARE(removeAbandonedSaveFiles(list), 1);
        QVERIFY(!QFile::exists(dir.filePath(abandoned)));
        for (const QString& name : kept) {
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
        }
    }
};

// The child of savesWithAnEmptyProc: one save of the list at path.
int saveOnce(const QString& path)
{
    if (QFile::exists(QStringLiteral("/proc/self"))) {
        return 3;
    }
    QString error;
    if (!writeBookListFile(path, oneBook(QStringLiteral("new")), &error)) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--save-once") == 0) {
        return saveOnce(QString::fromLocal8Bit(argv[2]));
    }
    QStandardPaths::setTestModeEnabled(true);
    AtomicFileTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_atomicfile.moc"
