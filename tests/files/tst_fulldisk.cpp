// Runs with fail_writes preloaded: every write below QB_FAIL_WRITES_UNDER fails as on a full disk.
#include "catalogue/BookListFile.h"
#include "main/MainWindowTesting.h"
#include "screenshot/ScreenCapture.h"
#include "settings/WindowPosition.h"
#include "spelling/SpellChecker.h"
#include "ui/windows/SpellContextMenu.h"
#include "ui/windows/SpellHighlighter.h"

#include <QImage>
#include <QMenu>
#include <QScopeGuard>
#include <QTextEdit>

using namespace mwt;

namespace {
const QString noSpace = QStringLiteral("No space left on device");

// Makes writes below folder fail until the guard ends.
auto diskFullBelow(const QString& folder)
{
    qputenv("QB_FAIL_WRITES_UNDER", QFile::encodeName(folder));
    return qScopeGuard([] { qunsetenv("QB_FAIL_WRITES_UNDER"); });
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

class FullDiskTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FakePlatform m_fake;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setPlatform(&m_fake);
        Window1::setQuitRequest([] {});
    }
    void cleanupTestCase() { setPlatform(nullptr); }

    void theShimIsLoaded()
    {
        // Without it every check below would pass for the wrong reason.
        QTemporaryDir dir;
        const QString probe = dir.filePath(QStringLiteral("probe"));
        const auto full = diskFullBelow(dir.path());
        QFile file(probe);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(file.write("x", 1), qint64(-1));
    }

    void listSaveNamesTheCauseAndKeepsTheOldFile()
    {
        const QString list = m_dir.filePath(QStringLiteral("quirebooklist.txt"));
        const QByteArray old = "Emma\tAusten, Jane\tPaperback\t1\t\n";
        QVERIFY(writeBytes(list, old));
        Book b;
        b.title = QStringLiteral("Dune");
        QString error;
        {
            const auto full = diskFullBelow(m_dir.path());
            QVERIFY(!writeBookListFile(list, BookTable({b}), &error));
        }
        QCOMPARE(error, noSpace);
        QCOMPARE(readBytes(list), old);
        QCOMPARE(namesIn(m_dir.path()), QStringList{QStringLiteral("quirebooklist.txt")});
    }

    void settingsSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("quirebook1.txt"));
        QVERIFY(writeBytes(settings, "#Window1Position 1,2,3,4\n"));
        const auto full = diskFullBelow(dir.path());
        QVERIFY(!SaveWindowPosition(settings, {5, 6, 7, 8}));
        QCOMPARE(readBytes(settings), QByteArray("#Window1Position 1,2,3,4\n"));
        QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("quirebook1.txt")});
    }

    // A link at the name of a file of ours is replaced only by a whole file: a failed save puts it back.
    void failedSaveLeavesALinkAsItWas()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString settings = dir.filePath(QStringLiteral("quirebook1.txt"));
        const QString target = elsewhere.filePath(QStringLiteral("theirs.txt"));
        QVERIFY(writeBytes(target, "theirs\n"));
        QVERIFY(QFile::link(target, settings));
        {
            const auto full = diskFullBelow(dir.path());
            QVERIFY(!SaveWindowPosition(settings, {5, 6, 7, 8}));
        }
        QCOMPARE(QFileInfo(settings).symLinkTarget(), target);
        QCOMPARE(readBytes(target), QByteArray("theirs\n"));
        QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("quirebook1.txt")});
    }

    void windowSaveTellsTheCause()
    {
        freshStart();
        QVERIFY(writeBytes(bookListPath(), listText({"Emma|Austen, Jane|Paperback|1|"})));
        auto w = showMainWindow();
        QVERIFY(w);
        m_fake.messages.clear();
        const QByteArray before = readBytes(bookListPath());
        {
            const auto full = diskFullBelow(preferencesFolder());
            QVERIFY(!w->SaveList());
        }
        QCOMPARE(m_fake.messages.size(), 1);
        QVERIFY2(m_fake.messages.at(0).contains(noSpace), qPrintable(m_fake.messages.at(0)));
        QVERIFY(!m_fake.messages.at(0).contains(QStringLiteral("Unknown error")));
        QCOMPARE(readBytes(bookListPath()), before);
        w->close();
    }

    // "Add to Dictionary" on a full disk: the word list keeps its old words whole, and the user is told.
    void addToDictionaryTellsTheCause()
    {
        QTemporaryDir dir;
        const QString words = dir.filePath(QStringLiteral("quirebookwords.txt"));
        QVERIFY(writeBytes(words, "Quire\n"));
        SpellChecker checker(QStringLiteral("en_US"), systemDictionaryFolders(), words);
        if (!checker.hasDictionary()) {
            QSKIP("no en_US Hunspell dictionary (package hunspell-en-us)");
        }
        QTextEdit area;
        area.setPlainText(QStringLiteral("wrods"));
        SpellHighlighter highlighter(area.document(), checker);
        SpellContextMenu spelling(&area, checker, highlighter);
        area.resize(300, 100);
        std::unique_ptr<QMenu> menu(
            spelling.buildMenu(area.cursorRect(QTextCursor(area.document())).center()));
        QAction* add = menu->findChild<QAction*>(QStringLiteral("SpellAddToDictionary"));
        QVERIFY(add);
        m_fake.messages.clear();
        {
            const auto full = diskFullBelow(dir.path());
            add->trigger();
        }
        QCOMPARE(m_fake.messages.size(), 1);
        QVERIFY2(m_fake.messages.at(0).contains(noSpace) && m_fake.messages.at(0).contains(words),
                 qPrintable(m_fake.messages.at(0)));
        QCOMPARE(readBytes(words), QByteArray("Quire\n"));
        QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("quirebookwords.txt")});
        // Accepted all the same until the program ends.
        QVERIFY(checker.isCorrect(QStringLiteral("wrods")));
    }

    void failedScreenshotLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("Quirebook 1.jpg"));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        {
            const auto full = diskFullBelow(dir.path());
            QVERIFY(!SaveAsJPEGMBS(picture, image, 100));
        }
        QVERIFY(!QFileInfo::exists(picture));
        QVERIFY(SaveAsJPEGMBS(picture, image, 100));
        QVERIFY(QFileInfo(picture).size() > 0);
    }
};

QB_MAIN_WINDOW_TEST_MAIN(FullDiskTest)
#include "tst_fulldisk.moc"
