// The catalogue on disk is the user's: what a start, an add and a close do to files the program did not
// write, or could not read.
#include "app/SingleInstance.h"
#include "catalogue/CatalogueFile.h"
#include "main/MainWindowTesting.h"

#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

using namespace mwt;

namespace {
constexpr uid_t ordinaryUser = 65534; // nobody
const char* const asOrdinaryUser = "QB_TEST_AS_ORDINARY_USER";

mode_t modeOf(const QString& path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

void ageFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
}

QByteArray randomBytes(int size)
{
    QRandomGenerator random(20261219);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) {
        c = static_cast<char>(random.bounded(256));
    }
    return bytes;
}
} // namespace

class DiskOwnerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_fake;
    std::unique_ptr<Window1> m_window;

    void addBook(const QString& title)
    {
        control<QLineEdit>(m_window.get(), "MyTitle")->setText(title);
        control<QPushButton>(m_window.get(), "AddRow")->click();
    }

private slots:
    void initTestCase()
    {
        Window1::setQuitRequest([] {});
    }
    void init()
    {
        freshStart();
        m_fake = std::make_unique<FakePlatform>();
        setPlatform(m_fake.get());
    }
    void cleanup()
    {
        if (m_window) {
            m_fake->quitAnswer = true;
            m_window->close();
            m_window.reset();
        }
        setPlatform(nullptr);
        m_fake.reset();
    }

    void usersOwnCopiesSurviveAStart()
    {
        const QString folder = preferencesFolder();
        const QStringList copies = {
            QStringLiteral("quirebooklist.txt.backup"), QStringLiteral("quirebooklist.txt.2024ab"),
            QStringLiteral("quirebook1.txt.saved1"), QStringLiteral("quirebooklist.txt~")};
        for (const QString& name : copies) {
            QVERIFY(writeBytes(QDir(folder).filePath(name), name.toUtf8()));
            ageFile(QDir(folder).filePath(name));
        }
        QVERIFY(writeBytes(bookListPath(), listText({"Emma|Austen, Jane|Paperback|1|"})));
        m_window = showMainWindow();
        QVERIFY(m_window);
        addBook(QStringLiteral("Dune"));
        QVERIFY(m_window->close());
        for (const QString& name : copies) {
            QCOMPARE(readBytes(QDir(folder).filePath(name)), name.toUtf8());
        }
    }

    void unreadableListKeepsItsBytes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("addsABook");
        const QByteArray list = listText({"Emma|Austen, Jane|Paperback|1|", "Dune|Herbert|E-book|0|"});
        const QString unreadable = QStringLiteral("could not be read (Permission denied)");
        const QString notText = QStringLiteral("does not hold text");
        QTest::newRow("not readable by its user") << list << 0200 << unreadable << true;
        QTest::newRow("random bytes") << randomBytes(1 << 20) << 0644 << notText << true;
        // Quitting asks about losing changes only when there are some.
        QTest::newRow("not readable, nothing changed") << list << 0200 << unreadable << false;
        QTest::newRow("random bytes, nothing changed") << randomBytes(1 << 20) << 0644 << notText << false;
    }
    void unreadableListKeepsItsBytes()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(QString, told);
        QFETCH(bool, addsABook);
        if ((mode & 0400) == 0 && ::geteuid() == 0) {
            // The superuser reads any file: the check runs again in a process of an ordinary user.
            if (qEnvironmentVariableIsSet(asOrdinaryUser)) {
                QFAIL("still the superuser");
            }
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(asOrdinaryUser), QStringLiteral("1"));
            env.remove(QStringLiteral("HOME"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=%1").arg(ordinaryUser),
                         QStringLiteral("--regid=%1").arg(ordinaryUser), QStringLiteral("--clear-groups"),
                         QCoreApplication::applicationFilePath(),
                         QStringLiteral("unreadableListKeepsItsBytes:%1")
                             .arg(QString::fromLatin1(QTest::currentDataTag()))});
            QVERIFY2(child.waitForStarted(), "setpriv is missing");
            QVERIFY(child.waitForFinished(120000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            return;
        }
        QVERIFY(writeBytes(bookListPath(), content));
        QCOMPARE(::chmod(QFile::encodeName(bookListPath()).constData(), mode_t(mode)), 0);

        m_window = showMainWindow();
        QVERIFY(m_window);
        QCOMPARE(m_window->model().rowCount(), 0);
        QCOMPARE(control<QLineEdit>(m_window.get(), "NoBooks")->text(), QStringLiteral("0"));
        QCOMPARE(m_fake->messages.size(), 1);
        const QString message = m_fake->messages.at(0);
        QVERIFY2(message.contains(QDir::toNativeSeparators(bookListPath())), qPrintable(message));
        QVERIFY2(message.contains(told), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("left as it is")), qPrintable(message));

        if (addsABook) {
            // An add saves: that save fails, as a failed save does, and the window keeps the book.
            addBook(QStringLiteral("New book"));
            QCOMPARE(m_window->model().rowCount(), 1);
            QCOMPARE(m_fake->messages.size(), 2);
            QVERIFY2(m_fake->messages.at(1).contains(QStringLiteral("Save As")),
                     qPrintable(m_fake->messages.at(1)));
        }

        m_fake->quitAnswer = true;
        QVERIFY(m_window->close());
        m_window.reset();
        QCOMPARE(m_fake->failedSaveMessages.size(), addsABook ? 1 : 0);
        QCOMPARE(modeOf(bookListPath()), mode_t(mode));
        QCOMPARE(::chmod(QFile::encodeName(bookListPath()).constData(), 0600), 0);
        QCOMPARE(readBytes(bookListPath()), content);
    }

    void mixedEncodingKeepsItsUtf8Lines()
    {
        const QByteArray utf8Lines = "\xC3\x89tude\tChopin\t\t0\t\n\xC3\x86r\xC3\xB8\t\t\t1\t\n";
        QVERIFY(writeBytes(bookListPath(), utf8Lines + "caf\xE9 \x93noir\x94\t\t\t0\t\n"));
        m_window = showMainWindow();
        QVERIFY(m_window);
        QCOMPARE(m_fake->messages, QStringList());
        QCOMPARE(m_window->model().book(0).title, QStringLiteral("Étude"));
        QCOMPARE(m_window->model().book(2).title, QStringLiteral("café “noir”"));
        QVERIFY(m_window->close());
        m_window.reset();
        QCOMPARE(readBytes(bookListPath()),
                 utf8Lines + "caf\xC3\xA9 \xE2\x80\x9Cnoir\xE2\x80\x9D\t\t\t0\t\n");
    }

    // A list with a NUL is read, the NUL as a blank, and saved again: no message, no question on quitting.
    void listWithANulIsReadAndSaved()
    {
        QVERIFY(writeBytes(bookListPath(), QByteArray("Persuasion\tJane\0 Austen\tPaperback\t0\t\n", 37)));
        m_window = showMainWindow();
        QVERIFY(m_window);
        QCOMPARE(m_fake->messages, QStringList());
        QCOMPARE(m_window->model().rowCount(), 1);
        QCOMPARE(m_window->model().book(0).authors, QStringLiteral("Jane  Austen"));
        addBook(QStringLiteral("Emma"));
        QCOMPARE(m_fake->messages, QStringList());
        QVERIFY(m_window->close());
        m_window.reset();
        QCOMPARE(m_fake->failedSaveMessages, QStringList());
        QCOMPARE(readBytes(bookListPath()),
                 QByteArray("Persuasion\tJane  Austen\tPaperback\t0\t\nEmma\t\t\t0\t\n"));
    }

    void eachImportKeepsTheCatalogueItReplaces()
    {
        for (int generation = 1; generation <= CatalogueFile::keptLists; ++generation) {
            QFile::remove(catalogueFile().previousListPath(generation));
        }
        QVERIFY(writeBytes(bookListPath(), listText({"First|A|Paperback|0|"})));
        m_window = showMainWindow();
        QVERIFY(m_window);
        QVERIFY(!QFileInfo::exists(catalogueFile().previousListPath()));
        QTemporaryDir dir;
        const QStringList imports[] = {{"Second|B|Hardcover|1|"}, {"Third|C|E-book|0|"}};
        QByteArray before = listText({"First|A|Paperback|0|"});
        for (const QStringList& books : imports) {
            QVERIFY(writeBytes(dir.filePath("import.txt"), listText(books)));
            m_fake->openAnswer = dir.filePath("import.txt");
            QVERIFY(m_window->_FileOpen_Action());
            QCOMPARE(readBytes(bookListPath()), listText(books));
            QCOMPARE(readBytes(catalogueFile().previousListPath()), before);
            before = listText(books);
        }
        // Two imports in a row: the catalogue before both is still there, a generation down.
        QCOMPARE(readBytes(catalogueFile().previousListPath(2)), listText({"First|A|Paperback|0|"}));
        QCOMPARE(m_fake->messages, QStringList());
    }

    void fiveKeptListsNewestFirst()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("quirebooklist.txt"));
        QVERIFY(writeBytes(list, listText({"Now|A|Paperback|0|"})));
        CatalogueFile catalogue(list, dir.filePath(QStringLiteral("quirebook.lock")));
        const auto book = [](int i) { return QStringLiteral("Book %1|A|Paperback|0|").arg(i); };
        const auto table = [](int i) {
            Book b;
            b.title = QStringLiteral("Book %1").arg(i);
            b.authors = QStringLiteral("A");
            b.medium = QStringLiteral("Paperback");
            return BookTable({b});
        };
        const auto kept = [&](int generation) {
            const QString path = catalogue.previousListPath(generation);
            return QFileInfo::exists(path) ? QString::fromUtf8(readBytes(path)) : QString();
        };
        for (int i = 1; i <= 7; ++i) {
            QString error;
            QVERIFY2(catalogue.keepPreviousList(table(i), &error), qPrintable(error));
            // Once more with the same books: the newest kept list already holds them, nothing moves.
            QVERIFY(catalogue.keepPreviousList(table(i), &error));
            for (int generation = 1; generation <= CatalogueFile::keptLists; ++generation) {
                const int holds = i - generation + 1;
                QCOMPARE(kept(generation),
                         holds >= 1 ? QString::fromUtf8(listText({book(holds)})) : QString());
            }
            QVERIFY(!QFileInfo::exists(list + QStringLiteral("~6")));
        }
        QCOMPARE(catalogue.previousListPath(1), list + u'~');
        QCOMPARE(catalogue.previousListPath(5), list + QStringLiteral("~5"));
        QCOMPARE(readBytes(list), listText({"Now|A|Paperback|0|"}));
    }

    void keptListsFollowNoLink()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("quirebooklist.txt"));
        QVERIFY(writeBytes(list, listText({"Now|A|Paperback|0|"})));
        CatalogueFile catalogue(list, dir.filePath(QStringLiteral("quirebook.lock")));
        const QString theirs = dir.filePath(QStringLiteral("theirs.txt"));
        QVERIFY(writeBytes(theirs, "someone else's\n"));
        QVERIFY(writeBytes(catalogue.previousListPath(1), listText({"Old|A|Paperback|0|"})));
        // Links at the newest name and at one an older list moves to.
        QVERIFY(QFile::link(theirs, catalogue.previousListPath(3)));
        QVERIFY(writeBytes(catalogue.previousListPath(2), listText({"Older|A|Paperback|0|"})));
        QVERIFY(QFile::link(theirs, catalogue.previousListPath(5)));
        Book b;
        b.title = QStringLiteral("Kept");
        QString error;
        QVERIFY2(catalogue.keepPreviousList(BookTable({b}), &error), qPrintable(error));
        QCOMPARE(readBytes(theirs), QByteArray("someone else's\n"));
        QCOMPARE(readBytes(catalogue.previousListPath(1)), QByteArray("Kept\t\t\t0\t\n"));
        QCOMPARE(readBytes(catalogue.previousListPath(2)), listText({"Old|A|Paperback|0|"}));
        QCOMPARE(readBytes(catalogue.previousListPath(3)), listText({"Older|A|Paperback|0|"}));
        for (int generation : {1, 2, 3}) {
            QVERIFY(!QFileInfo(catalogue.previousListPath(generation)).isSymLink());
        }
        // A link that no list of ours moved onto stays a link, untouched.
        QVERIFY(QFileInfo(catalogue.previousListPath(5)).isSymLink());
    }

    void secondCopyAsksTheFirstToComeForward()
    {
        SingleInstance first(preferencesFolder());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QCOMPARE(first.claim(catalogueFile()), SingleInstance::Start::First);

        // The second copy, with a catalogue of its own on the same folder, asks from another thread while
        // this one answers.
        SingleInstance::Start second = SingleInstance::Start::First;
        QThread* asking = QThread::create([&] {
            CatalogueFile other(bookListPath(), instanceLockPath());
            second = SingleInstance(preferencesFolder()).claim(other);
        });
        asking->start();
        QVERIFY(QTest::qWaitFor([&] { return asking->isFinished(); }, 20000));
        delete asking;
        QCOMPARE(second, SingleInstance::Start::Forwarded);
        QCOMPARE(raised.size(), 1);
    }

    void lockHeldWithNobodyAnsweringIsNotTakenOver()
    {
        // A lock of a running process (this one) with nothing listening: the copy must not go on.
        QLockFile held(instanceLockPath());
        QVERIFY(held.tryLock(0));
        CatalogueFile other(bookListPath(), instanceLockPath());
        QCOMPARE(SingleInstance(preferencesFolder()).claim(other), SingleInstance::Start::Unanswered);
        QVERIFY(!other.isLocked());
    }

    void lockOfAnEndedProcessIsTakenOver()
    {
        QVERIFY(writeBytes(instanceLockPath(),
                           "999999\nquirebook\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
        CatalogueFile file(bookListPath(), instanceLockPath());
        QCOMPARE(file.lock(), CatalogueFile::Lock::Taken);
    }
};

QB_MAIN_WINDOW_TEST_MAIN(DiskOwnerTest)
#include "tst_diskowner.moc"
