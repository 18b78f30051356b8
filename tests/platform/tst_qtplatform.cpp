// The real dialogs behind the platform seam: message boxes that show network texts as plain text, an
// upgrade prompt that stays on the screen, and file dialogs without a Documents folder.
#include "platform/QtPlatform.h"
#include "state/ModuleState.h"

#include <QApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

template <typename T>
T* openTopLevel()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
            return t;
        }
    }
    return nullptr;
}

// Runs look() on the dialog of type T once it is open, then closes it with close().
template <typename T>
void whenOpen(std::function<void(T*)> look, std::function<void(T*)> close)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, look, close] {
        if (T* dialog = openTopLevel<T>()) {
            timer->stop();
            timer->deleteLater();
            look(dialog);
            close(dialog);
        }
    });
    timer->start();
}

const QString richDescription = QStringLiteral(
    "<b>Bold</b> <a href='http://evil.example/'>link</a> <img src=\"file:///etc/hostname\"> &amp;");

} // namespace

class TestQtPlatform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void upgradePromptShowsPlainText();
    void longDescriptionScrollsOnScreen();
    void upgradePromptLayout_data();
    void upgradePromptLayout();
    void messageShowsPlainText();
    void dialogsStartAtHomeWithoutDocuments_data();
    void dialogsStartAtHomeWithoutDocuments();

private:
    QTemporaryDir m_home;
};

void TestQtPlatform::initTestCase()
{
    QVERIFY(m_home.isValid());
    // A home without a Documents folder, and no user-dirs file naming one.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    QVERIFY(!QDir(m_home.filePath(QStringLiteral("Documents"))).exists());
}

void TestQtPlatform::upgradePromptShowsPlainText()
{
    QtPlatform platform;
    Platform::UpgradePrompt prompt;
    prompt.title = QStringLiteral("New version available!");
    prompt.message = QStringLiteral("Version <i>2.0</i> is now available.");
    prompt.informative = richDescription;
    prompt.alternateCaption = QStringLiteral("Go to Website");
    QString shownMessage;
    QString shownDescription;
    Qt::TextFormat boxFormat = Qt::AutoText;
    Qt::TextFormat descriptionFormat = Qt::AutoText;
    whenOpen<QMessageBox>(
        [&](QMessageBox* box) {
            boxFormat = box->textFormat();
            shownMessage = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            const QList<QLabel*> labels = box->findChildren<QLabel*>();
            for (const QLabel* l : labels) {
                if (l->text() == richDescription) {
                    shownDescription = l->text();
                    descriptionFormat = l->textFormat();
                }
            }
        },
        [](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
    QCOMPARE(platform.askUpgrade(nullptr, prompt), Platform::UpgradeChoice::Cancel);
    QCOMPARE(boxFormat, Qt::PlainText);
    QCOMPARE(shownMessage, prompt.message);
    QCOMPARE(shownDescription, richDescription);
    QCOMPARE(descriptionFormat, Qt::PlainText);
}

void TestQtPlatform::longDescriptionScrollsOnScreen()
{
    QtPlatform platform;
    Platform::UpgradePrompt prompt;
    prompt.title = QStringLiteral("New version available!");
    prompt.message = QStringLiteral("Version 2.0 is now available.");
    QStringList lines;
    for (int i = 1; i <= 400; ++i) {
        lines << QStringLiteral("Line %1 of a long description of the new version.").arg(i);
    }
    prompt.informative = lines.join(QLatin1Char('\n'));
    prompt.alternateCaption = QStringLiteral("Go to Website");
    QRect frame;
    QRect buttons;
    bool scrolls = false;
    whenOpen<QMessageBox>(
        [&](QMessageBox* box) {
            frame = box->frameGeometry();
            const QAbstractButton* ok = box->button(QMessageBox::Ok);
            buttons = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            const auto* area = box->findChild<QScrollArea*>();
            scrolls = area && area->verticalScrollBar()->maximum() > 0;
        },
        [](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
    QCOMPARE(platform.askUpgrade(nullptr, prompt), Platform::UpgradeChoice::Cancel);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(frame.height() <= screen.height(), qPrintable(QString::number(frame.height())));
    QVERIFY(screen.contains(buttons));
    QVERIFY(scrolls);
}

void TestQtPlatform::upgradePromptLayout_data()
{
    QTest::addColumn<QString>("description");

    QStringList lines;
    for (int i = 1; i <= 60; ++i) {
        lines << QStringLiteral("Line %1 of a long description of the new version.").arg(i);
    }
    QTest::newRow("empty") << QString();
    QTest::newRow("short") << QStringLiteral("Faster sorting and a new Gist view.");
    QTest::newRow("many lines") << lines.join(QLatin1Char('\n'));
    QTest::newRow("one long paragraph") << lines.join(QLatin1Char(' '));
}

// The message as a person reads it: beside the icon, in a few long lines, with the description under it
// and in the same column.
void TestQtPlatform::upgradePromptLayout()
{
    QFETCH(QString, description);

    QtPlatform platform;
    Platform::UpgradePrompt prompt;
    prompt.title = QStringLiteral("New version available!");
    prompt.message =
        QStringLiteral("Version 1.3.0 is now available. (You are using version 1.2.0.) This is a "
                       "free upgrade. Would you like to automatically download this update (using "
                       "your web browser)?");
    prompt.informative = description;
    prompt.alternateCaption = QStringLiteral("Go to Website");
    QRect box;
    QRect icon;
    QRect message;
    QRect area;
    QRect buttons;
    int lineSpacing = 0;
    whenOpen<QMessageBox>(
        [&](QMessageBox* b) {
            const auto place = [b](const QWidget* w) {
                return w && w->isVisible() ? QRect(w->mapTo(b, QPoint(0, 0)), w->size()) : QRect();
            };
            box = b->rect();
            icon = place(b->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")));
            const auto* label = b->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            message = place(label);
            lineSpacing = label->fontMetrics().lineSpacing();
            area = place(b->findChild<QScrollArea*>(QStringLiteral("UpgradeDescriptionArea")));
            buttons = place(b->findChild<QDialogButtonBox*>());
        },
        [](QMessageBox* b) { b->button(QMessageBox::Cancel)->click(); });
    QCOMPARE(platform.askUpgrade(nullptr, prompt), Platform::UpgradeChoice::Cancel);

    const auto where = [&] {
        QString text;
        QDebug(&text) << "box" << box << "icon" << icon << "message" << message << "description" << area
                      << "buttons" << buttons;
        return text;
    };
    QVERIFY2(!icon.isEmpty() && !message.isEmpty(), qPrintable(where()));
    QVERIFY2(box.contains(message) && box.contains(buttons), qPrintable(where()));
    QVERIFY2(message.left() > icon.right(), qPrintable(where()));
    // The whole message in a few lines, not a narrow column of two words a line.
    QVERIFY2(message.height() <= 4 * lineSpacing, qPrintable(where()));
    QVERIFY2(message.width() >= 300, qPrintable(where()));
    QVERIFY2(message.bottom() < buttons.top(), qPrintable(where()));
    if (description.isEmpty()) {
        QVERIFY2(area.isEmpty(), qPrintable(where()));
        return;
    }
    QVERIFY2(!area.isEmpty() && box.contains(area), qPrintable(where()));
    QVERIFY2(message.width() >= area.width(), qPrintable(where()));
    QCOMPARE(area.left(), message.left());
    QVERIFY2(message.bottom() < area.top(), qPrintable(where()));
    QVERIFY2(area.bottom() < buttons.top(), qPrintable(where()));
}

void TestQtPlatform::messageShowsPlainText()
{
    QtPlatform platform;
    Qt::TextFormat format = Qt::AutoText;
    whenOpen<QMessageBox>([&](QMessageBox* box) { format = box->textFormat(); },
                          [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    platform.message(nullptr, richDescription);
    QCOMPARE(format, Qt::PlainText);
}

void TestQtPlatform::dialogsStartAtHomeWithoutDocuments_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("name");
    QTest::newRow("open") << false << QString();
    QTest::newRow("save") << true << QStringLiteral("Library Data XXX.txt");
}

void TestQtPlatform::dialogsStartAtHomeWithoutDocuments()
{
    QFETCH(bool, save);
    QFETCH(QString, name);
    const QString home = QDir(m_home.path()).canonicalPath();
    QCOMPARE(QDir(documentsFolder()).canonicalPath(), home);

    QtPlatform platform;
    QString folder;
    QString typed = QStringLiteral("(no name field)");
    whenOpen<QFileDialog>(
        [&](QFileDialog* dialog) {
            folder = dialog->directory().canonicalPath();
            if (const auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                typed = edit->text();
            }
        },
        [](QFileDialog* dialog) { dialog->reject(); });
    // As the main window asks: the Documents folder, and in it the suggested name when saving.
    const QString chosen = save ? platform.saveFileName(nullptr, QDir(documentsFolder()).filePath(name),
                                                        QStringLiteral("Text (*.txt)"), nullptr)
                                : platform.openFileName(nullptr, QStringLiteral("Select a Library data file"),
                                                        QStringLiteral("Select"), documentsFolder());
    QVERIFY(chosen.isEmpty());
    QCOMPARE(folder, home);
    QCOMPARE(typed, name);
}

QTEST_MAIN(TestQtPlatform)
#include "tst_qtplatform.moc"
