// The main window's place and size, its close, and its book list file: load, import and export.

#include "MainWindowTesting.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace mwt;

namespace {

// The order in which files of one folder were written, as the kernel reports it.
class FolderWatch
{
public:
    explicit FolderWatch(const QString& folder)
    {
#ifdef Q_OS_LINUX
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                           IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
#else
        Q_UNUSED(folder);
#endif
    }
    ~FolderWatch()
    {
#ifdef Q_OS_LINUX
        if (m_fd >= 0) {
            ::close(m_fd);
        }
#endif
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool isValid() const
    {
        return m_fd >= 0;
    }

    // Names in the order they were first written, once each.
    QStringList names()
    {
#ifdef Q_OS_LINUX
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0) {
                    const QString name = QFile::decodeName(e->name);
                    if (!m_names.contains(name)) {
                        m_names << name;
                    }
                }
                at += ssize_t(sizeof(inotify_event)) + e->len;
            }
        }
#endif
        return m_names;
    }

private:
    int m_fd = -1;
    QStringList m_names;
};

QList<int> headingLefts(const Window1* w)
{
    QList<int> out;
    for (const char* name : {"Label1", "Label2", "Label3", "Label9", "Label11"}) {
        out << control<QLabel>(w, name)->x();
    }
    return out;
}

// The controls that keep their distance to the window's bottom, at the design size.
const QList<std::pair<const char*, QRect>> bottomControls = {
    {"Label4", {21, 371, 39, 20}},         {"MyTitle", {65, 369, 280, 22}},
    {"Label5", {20, 400, 70, 20}},         {"MyAuthors", {96, 399, 249, 22}},
    {"Label6", {20, 429, 60, 20}},         {"MyMedium", {87, 428, 124, 22}},
    {"AddRow", {16, 458, 110, 20}},        {"DeleteRow", {140, 458, 110, 20}},
    {"SearchString", {400, 393, 280, 22}}, {"Label7", {400, 369, 96, 20}},
    {"MyFind", {400, 426, 110, 20}},       {"NoBooks", {266, 458, 79, 22}},
    {"Label8", {266, 435, 79, 20}},        {"MakeScreenshot", {570, 426, 110, 20}},
    {"Label10", {400, 458, 280, 20}},      {"MyGist", {629, 369, 56, 20}},
};

QByteArray settingsLine(const QRect& content)
{
    return "#Window1Position " + QByteArray::number(content.top()) + ',' +
           QByteArray::number(content.left()) + ',' + QByteArray::number(content.width()) + ',' +
           QByteArray::number(content.height()) + '\n';
}

// The bytes of a literal, NULs included.
template <std::size_t N>
QByteArray literalBytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

bool resizeContent(Window1* w, const QSize& size)
{
    const QRect now = w->contentGeometry();
    w->setContentGeometry(QRect(now.topLeft(), size));
    return QTest::qWaitFor([&] { return w->contentArea()->size() == size; });
}

} // namespace

class tst_Window1Files : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openingGeometry_data();
    void openingGeometry();
    void headingLayout_data();
    void headingLayout();
    void bottomLockedControls_data();
    void bottomLockedControls();
    void windowProperties();
    void tabOrder();

    void closeWritesSettingsThenListThenQuits();
    void catalogueComesBack();
    void closeWhileEditing();
    void settingsNotWritable();
    void folderNotWritable();

    void loadWithoutFile();
    void importReplacesCatalogue_data();
    void importReplacesCatalogue();
    void importChangesNothing_data();
    void importChangesNothing();
    void importRefusesNonText_data();
    void importRefusesNonText();
    void exportThenImport();
    void exportCancelled();

private:
    std::unique_ptr<FakePlatform> m_fake;
    std::unique_ptr<Window1> m_window;
    int m_quits = 0;
    QStringList m_presentAtQuit;
};

void tst_Window1Files::init()
{
    freshStart();
    // The dialogs start in Documents when there is one (at home when there is none).
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    m_fake = std::make_unique<FakePlatform>();
    m_quits = 0;
    m_presentAtQuit.clear();
    Window1::setQuitRequest([this] {
        ++m_quits;
        for (const QString& path : {settingsPath(), bookListPath()}) {
            if (QFileInfo(path).isFile()) {
                m_presentAtQuit << QFileInfo(path).fileName();
            }
        }
    });
}

void tst_Window1Files::cleanup()
{
    m_window.reset();
    Window1::setQuitRequest([] {});
    m_fake.reset();
    freshStart();
}

void tst_Window1Files::openingGeometry_data()
{
    QTest::addColumn<QByteArray>("settings"); // empty: no settings file
    QTest::addColumn<int>("availableHeight");
    QTest::addColumn<QRect>("content");
    QTest::addColumn<int>("storedTop");

    QTest::newRow("first run") << QByteArray() << 1024 << QRect(150, 150, 700, 498) << 150;
    QTest::newRow("first run, screen just tall enough")
        << QByteArray() << 648 << QRect(150, 150, 700, 498) << 150;
    QTest::newRow("first run, screen one short") << QByteArray() << 647 << QRect(150, 40, 700, 637) << 150;
    QTest::newRow("stored") << QByteArray("#Window1Position 120,80,900,600\n") << 1024
                            << QRect(80, 120, 900, 600) << 120;
    QTest::newRow("taller than the screen")
        << QByteArray("#Window1Position 500,150,700,400\n") << 800 << QRect(150, 40, 700, 790) << 500;
    QTest::newRow("exactly the screen")
        << QByteArray("#Window1Position 100,150,700,600\n") << 700 << QRect(150, 100, 700, 600) << 100;
    QTest::newRow("left and width as stored, partly off the screen")
        << QByteArray("#Window1Position 100,1000,1500,400\n") << 1024 << QRect(1000, 100, 1500, 400) << 100;
    // A window that no part of its title bar or menu bar puts on a screen could never be reached again.
    QTest::newRow("far below every screen") << QByteArray("#Window1Position 99999999999999,150,700,498\n")
                                            << 1024 << QRect(150, 150, 700, 498) << 150;
    QTest::newRow("above and left of every screen")
        << QByteArray("#Window1Position -500,-500,300,200\n") << 1024 << QRect(150, 150, 700, 498) << 150;
    QTest::newRow("right of every screen")
        << QByteArray("#Window1Position 100,1280,700,498\n") << 1024 << QRect(150, 150, 700, 498) << 150;
    QTest::newRow("only the menu bar's bottom above the screen")
        << QByteArray("#Window1Position 0,150,700,498\n") << 1024 << QRect(150, 150, 700, 498) << 150;
    QTest::newRow("a corner of the title bar on the screen")
        << QByteArray("#Window1Position 100,1270,700,498\n") << 1024 << QRect(1270, 100, 700, 498) << 100;
}

void tst_Window1Files::openingGeometry()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, availableHeight);
    QFETCH(QRect, content);
    QFETCH(int, storedTop);

    if (!settings.isEmpty()) {
        QVERIFY(writeBytes(settingsPath(), settings));
    }
    m_fake->screen = QRect(0, 0, 1280, availableHeight);
    m_window = showMainWindow();
    QVERIFY(m_window);

    QCOMPARE(m_window->contentGeometry(), content);
    QCOMPARE(m_window->contentArea()->size(), content.size());
    QCOMPARE(m_window->LB1()->geometry(), QRect(20, 29, content.width() - 40, content.height() - 176));
    // The stored top stays as read, also when the window had to move up.
    QCOMPARE(moduleState().windowTop, storedTop);
    QCOMPARE(m_window->focusWidget(), control<QWidget>(m_window.get(), "MyTitle"));

    // Closed without being moved, the window writes back exactly where it was.
    QVERIFY(m_window->close());
    QCOMPARE(readBytes(settingsPath()), settingsLine(content));
    QCOMPARE(m_quits, 1);
}

void tst_Window1Files::headingLayout_data()
{
    QTest::addColumn<int>("contentWidth");
    // Lefts of Label1, Label2, Label3, Label9, Label11 with the fractions cut off and rounded.
    QTest::addColumn<QList<int>>("truncated");
    QTest::addColumn<QList<int>>("rounded");

    // Table 660: 281, 542, 649.6, 280.
    QTest::newRow("design width") << 700 << QList<int>{22, 281, 542, 649, 280}
                                  << QList<int>{22, 281, 542, 650, 280};
    // Table 760: 320.55, 621.09, 744.99, 319.39.
    QTest::newRow("100 wider") << 800 << QList<int>{22, 320, 621, 744, 319}
                               << QList<int>{22, 321, 621, 745, 319};
    // Table 960: 399.64, 779.27, 935.78, 398.18.
    QTest::newRow("300 wider") << 1000 << QList<int>{22, 399, 779, 935, 398}
                               << QList<int>{22, 400, 779, 936, 398};
    // Table 1194: 492.17, 964.35, 1159.00, 490.36.
    QTest::newRow("534 wider") << 1234 << QList<int>{22, 492, 964, 1159, 490}
                               << QList<int>{22, 492, 964, 1159, 490};
}

void tst_Window1Files::headingLayout()
{
    QFETCH(int, contentWidth);
    QFETCH(QList<int>, truncated);
    QFETCH(QList<int>, rounded);

    m_window = showMainWindow();
    QVERIFY(m_window);
    QVERIFY(resizeContent(m_window.get(), QSize(contentWidth, 498)));
    QCOMPARE(m_window->LB1()->width(), contentWidth - 40);

    const QList<int> lefts = headingLefts(m_window.get());
    QVERIFY2(
        lefts == truncated || lefts == rounded,
        qPrintable(
            QStringLiteral("heading lefts %1").arg(QVariant::fromValue(lefts).toStringList().join(u','))));

    const QList<std::tuple<const char*, const char*, int>> headings = {{"Label1", "TitleC", 30},
                                                                       {"Label2", "AuthorC", 65},
                                                                       {"Label3", "MediumC", 55},
                                                                       {"Label9", "ReadC", 10}};
    for (const auto& [labelName, areaName, width] : headings) {
        const QLabel* label = control<QLabel>(m_window.get(), labelName);
        const QWidget* area = control<QWidget>(m_window.get(), areaName);
        QVERIFY(label && area);
        QCOMPARE(label->geometry(), QRect(label->x(), 6, width, 20));
        QCOMPARE(area->geometry(), label->geometry());
    }
    const QLabel* gist = control<QLabel>(m_window.get(), "Label11");
    QCOMPARE(gist->geometry(), QRect(gist->x(), 6, 30, 20));
}

void tst_Window1Files::bottomLockedControls_data()
{
    QTest::addColumn<QSize>("content");

    QTest::newRow("design size") << QSize(700, 498);
    QTest::newRow("wider") << QSize(900, 498);
    QTest::newRow("taller") << QSize(700, 760);
    QTest::newRow("shorter") << QSize(700, 300);
    QTest::newRow("smallest") << QSize(700, 243);
    QTest::newRow("wider and taller") << QSize(1100, 900);
}

void tst_Window1Files::bottomLockedControls()
{
    QFETCH(QSize, content);

    m_window = showMainWindow();
    QVERIFY(m_window);
    QVERIFY(resizeContent(m_window.get(), content));

    const int grow = content.height() - 498;
    for (const auto& [name, design] : bottomControls) {
        const QWidget* c = control<QWidget>(m_window.get(), name);
        QVERIFY2(c, name);
        QVERIFY2(c->geometry() == design.translated(0, grow), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                                             .arg(QLatin1String(name))
                                                                             .arg(c->x())
                                                                             .arg(c->y())
                                                                             .arg(c->width())
                                                                             .arg(c->height())));
    }
    QCOMPARE(m_window->LB1()->geometry(), QRect(20, 29, content.width() - 40, 322 + grow));
    for (const char* name :
         {"Label1", "TitleC", "Label2", "AuthorC", "Label3", "MediumC", "Label9", "ReadC"}) {
        QCOMPARE(control<QWidget>(m_window.get(), name)->y(), 6);
    }
}

void tst_Window1Files::windowProperties()
{
    m_window = showMainWindow();
    QVERIFY(m_window);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Quirebook"));
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowFullscreenButtonHint));

    // The width cannot shrink below its design width, the height not below 243.
    const QRect at = m_window->contentGeometry();
    m_window->setContentGeometry(QRect(at.topLeft(), QSize(500, 100)));
    QTRY_COMPARE(m_window->contentArea()->size(), QSize(700, 243));
    QCOMPARE(m_window->LB1()->size(), QSize(660, 67));

    // No more than 32000 by 32000, the menu bar included.
    m_window->resize(40000, 40000);
    QTRY_COMPARE(m_window->size(), QSize(32000, 32000));
    QVERIFY(m_window->contentArea()->height() < 32000);
}

void tst_Window1Files::tabOrder()
{
    m_window = showMainWindow();
    QVERIFY(m_window);
    const QStringList order = {"LB1",     "MyTitle",        "MyAuthors",    "MyMedium",
                               "AddRow",  "DeleteRow",      "SearchString", "MyFind",
                               "NoBooks", "MakeScreenshot", "MyGist"};
    QStringList chain;
    QWidget* start = m_window->LB1();
    QWidget* w = start;
    do {
        if (order.contains(w->objectName()) && !chain.contains(w->objectName())) {
            chain << w->objectName();
        }
        w = w->nextInFocusChain();
    } while (w && w != start);
    QCOMPARE(chain, order);
}

void tst_Window1Files::closeWritesSettingsThenListThenQuits()
{
    QVERIFY(writeBytes(bookListPath(), listText({"Emma|Austen, Jane|Paperback|1|Matchmaking"})));
    QVERIFY(writeBytes(settingsPath(), "' kept from an earlier run\n#Window1Position 120,80,900,600\n"));
    m_window = showMainWindow();
    QVERIFY(m_window);

    FolderWatch watch(preferencesFolder());
    if (!watch.isValid()) {
        QSKIP("the order of writes cannot be observed on this system");
    }
    QVERIFY(m_window->close());

    const QStringList written = watch.names().filter(QRegularExpression("^quirebook(1|list)\\.txt$"));
    QCOMPARE(written, QStringList({"quirebook1.txt", "quirebooklist.txt"}));
    QCOMPARE(m_quits, 1);
    QCOMPARE(m_presentAtQuit, QStringList({"quirebook1.txt", "quirebooklist.txt"}));
    // One line, whatever the file held before.
    QCOMPARE(readBytes(settingsPath()), QByteArray("#Window1Position 120,80,900,600\n"));
    QCOMPARE(readBytes(bookListPath()), listText({"Emma|Austen, Jane|Paperback|1|Matchmaking"}));
}

void tst_Window1Files::catalogueComesBack()
{
    m_window = showMainWindow();
    QVERIFY(m_window);
    QCOMPARE(control<QLineEdit>(m_window.get(), "NoBooks")->text(), QString());

    const QStringList typed[] = {{"Dune", "Herbert, Frank", "E-book"},
                                 {"Emma", "Austen, Jane", "Paperback"},
                                 {"Ulysses", "Joyce, James", "Hardcover"}};
    for (const QStringList& book : typed) {
        QTest::keyClicks(control<QLineEdit>(m_window.get(), "MyTitle"), book.at(0));
        QTest::keyClicks(control<QLineEdit>(m_window.get(), "MyAuthors"), book.at(1));
        QTest::keyClicks(control<QLineEdit>(m_window.get(), "MyMedium"), book.at(2));
        QTest::mouseClick(button(m_window.get(), "AddRow"), Qt::LeftButton);
    }
    clickCell(m_window.get(), 1, ReadColumn);
    QVERIFY(m_window->model().book(1).read);
    // An in-place edit that no handler saved reaches the file at close.
    QVERIFY(
        m_window->LB1()->model()->setData(m_window->LB1()->model()->index(2, GistColumn), "Dublin, one day"));
    const QStringList before = rows(m_window->model());
    QVERIFY(m_window->close());
    QCOMPARE(m_quits, 1);
    m_window.reset();

    resetModuleState();
    m_window = showMainWindow();
    QVERIFY(m_window);
    QCOMPARE(rows(m_window->model()), before);
    QCOMPARE(rows(m_window->model()),
             QStringList({"Dune|Herbert, Frank|E-book|0|", "Emma|Austen, Jane|Paperback|1|",
                          "Ulysses|Joyce, James|Hardcover|0|Dublin, one day"}));
    QCOMPARE(readKeyDisagreement(m_window->model()), QString());
    QCOMPARE(control<QLineEdit>(m_window.get(), "NoBooks")->text(), QStringLiteral("3"));
}

void tst_Window1Files::closeWhileEditing()
{
    QVERIFY(writeBytes(bookListPath(),
                       listText({"Emma|Austen, Jane|Paperback|1|", "Dune|Herbert, Frank|E-book|0|"})));
    m_window = showMainWindow();
    QVERIFY(m_window);
    BookTableView* view = m_window->LB1();
    clickCell(m_window.get(), 1, TitleColumn);
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(editor && view->isAncestorOf(editor), "no cell editor opened");
    editor->selectAll();
    QTest::keyClicks(editor, "Dune Messiah");

    // Closed with the editor still open: what was typed is kept, as when the editor closes first.
    QVERIFY(m_window->close());
    QCOMPARE(readBytes(bookListPath()),
             listText({"Emma|Austen, Jane|Paperback|1|", "Dune Messiah|Herbert, Frank|E-book|0|"}));
}

void tst_Window1Files::settingsNotWritable()
{
    // A folder where the settings file should be: it can neither be read nor replaced.
    QVERIFY(QDir().mkpath(settingsPath()));
    QVERIFY(writeBytes(bookListPath(), listText({"Emma|Austen, Jane|Paperback|1|"})));
    m_window = showMainWindow();
    QVERIFY(m_window);
    QCOMPARE(m_window->contentGeometry(), QRect(150, 150, 700, 498));
    QVERIFY(m_window->LB1()->model()->setData(m_window->LB1()->model()->index(0, TitleColumn), "Persuasion"));

    QVERIFY(m_window->close());
    QCOMPARE(m_quits, 1);
    QVERIFY(QFileInfo(settingsPath()).isDir());
    QCOMPARE(readBytes(bookListPath()), listText({"Persuasion|Austen, Jane|Paperback|1|"}));
    QCOMPARE(m_fake->messages, QStringList());
    QCOMPARE(m_fake->failedSaveMessages, QStringList());
}

void tst_Window1Files::folderNotWritable()
{
    QVERIFY(
        writeBytes(bookListPath(), listText({"Emma|Austen, Jane|Paperback|1|", "Dune|Herbert|E-book|0|"})));
    m_window = showMainWindow();
    QVERIFY(m_window);
    QCOMPARE(m_window->model().rowCount(), 2);

    // The preferences folder turned into a regular file: nothing can be written there, not even by the
    // superuser.
    const QString listPath = catalogueFile().path();
    const QString folder = QFileInfo(listPath).absolutePath();
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(writeBytes(folder, "not a folder"));
    const auto restoreFolder = qScopeGuard([&] {
        QFile::remove(folder);
        QDir().mkpath(folder);
    });

    QVERIFY(!m_window->SaveList());
    QCOMPARE(m_fake->messages.size(), 1);
    QVERIFY2(m_fake->messages.at(0).contains(QDir::toNativeSeparators(listPath)),
             qPrintable(m_fake->messages.at(0)));
    QCOMPARE(m_window->model().rowCount(), 2);

    m_fake->quitAnswer = false;
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_quits, 0);
    QCOMPARE(m_fake->failedSaveMessages.size(), 1);
    QVERIFY2(m_fake->failedSaveMessages.at(0).contains(QDir::toNativeSeparators(listPath)),
             qPrintable(m_fake->failedSaveMessages.at(0)));
    QCOMPARE(m_window->model().rowCount(), 2);

    m_fake->quitAnswer = true;
    QVERIFY(m_window->close());
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_quits, 1);
    QCOMPARE(m_fake->failedSaveMessages.size(), 2);
    QCOMPARE(m_fake->messages.size(), 1);
}

void tst_Window1Files::loadWithoutFile()
{
    QVERIFY(
        writeBytes(bookListPath(), listText({"Emma|Austen, Jane|Paperback|1|", "Dune|Herbert|E-book|0|"})));
    m_window = showMainWindow();
    QVERIFY(m_window);
    QCOMPARE(control<QLineEdit>(m_window.get(), "NoBooks")->text(), QStringLiteral("2"));

    QVERIFY(QFile::remove(bookListPath()));
    m_window->LoadList();
    QCOMPARE(m_window->model().rowCount(), 0);
    QCOMPARE(control<QLineEdit>(m_window.get(), "NoBooks")->text(), QStringLiteral("2"));
    QVERIFY(!QFileInfo::exists(bookListPath()));
}

void tst_Window1Files::importReplacesCatalogue_data()
{
    QTest::addColumn<QByteArray>("imported");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<QStringList>("titlesAfterReadSort");

    QTest::newRow("books with every kind of read field")
        << QByteArray("Emma\tAusten, Jane\tPaperback\t1\tMatchmaking\n"
                      "Dune\tHerbert, Frank\tE-book\t0\t\n"
                      "Ulysses\tJoyce, James\tHardcover\t 1\tDublin\n"
                      "Bare title\n"
                      "Kim\tKipling, Rudyard\tPaperback\tyes\t\n"
                      "Beloved\tMorrison, Toni\tHardcover\t1\t\textra\tfields\n")
        << QStringList{"Emma|Austen, Jane|Paperback|1|Matchmaking", "Dune|Herbert, Frank|E-book|0|",
                       "Ulysses|Joyce, James|Hardcover|0|Dublin",   "Bare title|||0|",
                       "Kim|Kipling, Rudyard|Paperback|0|",         "Beloved|Morrison, Toni|Hardcover|1|"}
        << QStringList{"Bare title", "Dune", "Ulysses", "Kim", "Emma", "Beloved"};
    // An empty file no longer empties the catalogue: tst_window1imports' nothingToImport.
    // A NUL is a flaw in a list, read as a blank.
    QTest::newRow("NUL inside a line") << literalBytes("Emma\tAusten\0Jane\tPaperback\t1\t\n")
                                       << QStringList{"Emma|Austen Jane|Paperback|1|"} << QStringList{"Emma"};
}

void tst_Window1Files::importReplacesCatalogue()
{
    QFETCH(QByteArray, imported);
    QFETCH(QStringList, expectedRows);
    QFETCH(QStringList, titlesAfterReadSort);

    QVERIFY(
        writeBytes(bookListPath(), listText({"Old one|Nobody|Paperback|0|", "Old two|Nobody|Paperback|1|"})));
    m_window = showMainWindow();
    QVERIFY(m_window);
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("picked.txt"), imported));
    m_fake->openAnswer = dir.filePath("picked.txt");

    QVERIFY(m_window->_FileOpen_Action());

    QCOMPARE(m_fake->openPrompts, QStringList{"Select a Library data file"});
    QCOMPARE(m_fake->openCaptions, QStringList{"Select"});
    QCOMPARE(m_fake->openFolders,
             QStringList{QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)});
    QCOMPARE(m_fake->messages, QStringList());
    QCOMPARE(rows(m_window->model()), expectedRows);
    QCOMPARE(readKeyDisagreement(m_window->model()), QString());
    QCOMPARE(control<QLineEdit>(m_window.get(), "NoBooks")->text(), QString::number(expectedRows.size()));
    QCOMPARE(readBytes(bookListPath()), listText(expectedRows));
    QVERIFY(QFileInfo(bookListPath()).isFile());
    // The catalogue it replaced is kept beside it.
    QCOMPARE(readBytes(bookListPath() + u'~'),
             listText({"Old one|Nobody|Paperback|0|", "Old two|Nobody|Paperback|1|"}));

    // The read keys came from the file: the read sort groups the imported books by it.
    m_window->headingClicked(SortHeading::Read);
    QCOMPARE(titles(m_window->model()), titlesAfterReadSort);
}

void tst_Window1Files::importChangesNothing_data()
{
    QTest::addColumn<QString>("answer"); // relative to a temporary folder; empty: cancelled

    QTest::newRow("cancelled") << QString();
    QTest::newRow("file gone") << QStringLiteral("no such file.txt");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void tst_Window1Files::importChangesNothing()
{
    QFETCH(QString, answer);

    const QByteArray list = listText({"Old one|Nobody|Paperback|0|", "Old two|Nobody|Paperback|1|"});
    QVERIFY(writeBytes(bookListPath(), list));
    m_window = showMainWindow();
    QVERIFY(m_window);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    m_fake->openAnswer = answer.isEmpty() ? QString() : dir.filePath(answer);
    const QStringList before = rows(m_window->model());

    QVERIFY(m_window->_FileOpen_Action());
    QCOMPARE(m_fake->openPrompts.size(), 1);
    QCOMPARE(rows(m_window->model()), before);
    QCOMPARE(readBytes(bookListPath()), list);
    QCOMPARE(m_fake->messages, QStringList());
}

void tst_Window1Files::importRefusesNonText_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("program") << literalBytes("\x7F"
                                             "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3E\0");
    QTest::newRow("picture") << literalBytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10");
}

void tst_Window1Files::importRefusesNonText()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(bytes.contains('\0'));

    const QByteArray list = listText({"Old one|Nobody|Paperback|0|", "Old two|Nobody|Paperback|1|"});
    QVERIFY(writeBytes(bookListPath(), list));
    m_window = showMainWindow();
    QVERIFY(m_window);
    QTemporaryDir dir;
    const QString picked = dir.filePath("not a list.txt");
    QVERIFY(writeBytes(picked, bytes));
    m_fake->openAnswer = picked;
    const QStringList before = rows(m_window->model());

    QVERIFY(m_window->_FileOpen_Action());
    QCOMPARE(m_fake->messages.size(), 1);
    QVERIFY2(m_fake->messages.at(0).contains(QDir::toNativeSeparators(picked)),
             qPrintable(m_fake->messages.at(0)));
    QCOMPARE(rows(m_window->model()), before);
    QCOMPARE(readBytes(bookListPath()), list);
    QCOMPARE(control<QLineEdit>(m_window.get(), "NoBooks")->text(), QStringLiteral("2"));
}

void tst_Window1Files::exportThenImport()
{
    const QByteArray list = listText(
        {"Emma|Austen, Jane|Paperback|1|Matchmaking", "Dune|Herbert, Frank|E-book|0|", "Bare title|||0|"});
    QVERIFY(writeBytes(bookListPath(), list));
    m_window = showMainWindow();
    QVERIFY(m_window);
    // The export writes the table as it is now, not the file as it was last saved.
    QVERIFY(m_window->LB1()->model()->setData(m_window->LB1()->model()->index(1, GistColumn), "Spice"));
    clickCell(m_window.get(), 1, ReadColumn);
    QVERIFY(m_window->model().book(1).read);
    const QStringList table = rows(m_window->model());

    QTemporaryDir dir;
    const QString exported = dir.filePath("exported books.txt");
    m_fake->saveAnswer = exported;
    QVERIFY(m_window->_FileSaveAs_Action());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(m_fake->saveSuggestions, QStringList{QDir(documents).filePath("Library Data XXX.txt")});
    QCOMPARE(m_fake->saveFilters, QStringList{"Text (*.txt);;CSV with a header row (*.csv)"});
    QCOMPARE(readBytes(exported), listText(table));
    QCOMPARE(readBytes(bookListPath()), list);
    QCOMPARE(control<QLineEdit>(m_window.get(), "NoBooks")->text(), QStringLiteral("3"));

    // Another catalogue in between, then the exported file back.
    QVERIFY(writeBytes(dir.filePath("other.txt"), listText({"Other|Someone|Paperback|0|"})));
    m_fake->openAnswer = dir.filePath("other.txt");
    QVERIFY(m_window->_FileOpen_Action());
    QCOMPARE(m_window->model().rowCount(), 1);
    m_fake->openAnswer = exported;
    QVERIFY(m_window->_FileOpen_Action());
    QCOMPARE(rows(m_window->model()), table);
    QCOMPARE(readKeyDisagreement(m_window->model()), QString());
    QCOMPARE(readBytes(bookListPath()), listText(table));
}

void tst_Window1Files::exportCancelled()
{
    QVERIFY(writeBytes(bookListPath(), listText({"Emma|Austen, Jane|Paperback|1|"})));
    m_window = showMainWindow();
    QVERIFY(m_window);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QStringList before = QDir(documents).entryList(QDir::Files);

    QVERIFY(m_window->_FileSaveAs_Action());
    QCOMPARE(m_fake->saveSuggestions.size(), 1);
    QCOMPARE(QDir(documents).entryList(QDir::Files), before);
    QCOMPARE(m_fake->messages, QStringList());
}

QB_MAIN_WINDOW_TEST_MAIN(tst_Window1Files)
#include "tst_window1files.moc"
