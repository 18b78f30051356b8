// The import dialog through the platform seam, as a person uses it: real widgets, real key events on them.

#include "interchange/ExportFile.h"
#include "platform/QtPlatform.h"
#include "ui/import/ImportDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const QByteArray goodreads =
    "Book Id,Title,Author,Author l-f,Additional Authors,ISBN,Binding,Date Read,Exclusive Shelf,My Review\r\n"
    "1,Emma,Jane Austen,\"Austen, Jane\",,=\"0141439580\",Paperback,2020/05/01,read,\"Fun.<br/>Really.\"\r\n"
    "2,Good Omens,Terry Pratchett,\"Pratchett, Terry\",Neil Gaiman,,Hardcover,,to-read,\r\n";
const QByteArray unknownNames = "Name,Author,Year\nWalden,Thoreau,1854\nUlysses,Joyce,1922\n";

// Runs act on the import dialog once it is up and waiting for the user.
void whenDialogOpen(std::function<void(ImportDialog*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto* dialog = qobject_cast<ImportDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog)) {
                qWarning("the import dialog did not become active");
            }
            act(dialog);
            // Whatever act left undone, the dialog does not stay up to stop the test.
            if (!QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 500)) {
                qWarning("the import dialog was left open");
                dialog->reject();
            }
        }
    });
    timer->start();
}

void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    if (!target) {
        target = QApplication::activeModalWidget();
    }
    if (target) {
        QTest::keyClick(target, k, modifiers);
    }
}

// An access key: a button's is clicked a moment later, as if pressed.
void accessKey(Qt::Key k)
{
    key(k, Qt::AltModifier);
    QTest::qWait(200);
}

QComboBox* fieldChoice(ImportDialog* dialog, int column)
{
    return dialog->findChild<QComboBox*>(QStringLiteral("ImportField%1").arg(column));
}

Platform::ImportAnswer ask(const QByteArray& bytes, bool offerList, std::function<void(ImportDialog*)> act)
{
    const ImportProbe probe = probeImportBytes(bytes);
    whenDialogOpen(std::move(act));
    QtPlatform platform;
    return platform.askImport(nullptr, {QStringLiteral("/home/reader/export.csv"),
                                        {probe.text.constData(), size_t(probe.text.size())},
                                        probe.guess.layout,
                                        offerList});
}

} // namespace

class tst_ImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void returnTakesTheGuess_data();
    void returnTakesTheGuess();
    void escapeCancels();
    void fieldChosenWithTheKeyboard();
    void headerAndDelimiterChanged();
    void readAsListOnlyWhereOffered();
    void accessibleNames();
    void screenshot();
};

void tst_ImportDialog::returnTakesTheGuess_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("count");

    QTest::newRow("Goodreads") << goodreads << "Books: 2";
    QTest::newRow("own CSV") << QByteArray("\xEF\xBB\xBFTitle,Author(s),Medium,Read,Gist\r\nEmma,,,1,\r\n")
                             << "Books: 1";
}

void tst_ImportDialog::returnTakesTheGuess()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, count);

    QString shownCount;
    const Platform::ImportAnswer answer = ask(bytes, false, [&](ImportDialog* dialog) {
        shownCount = dialog->findChild<QLabel*>(QStringLiteral("ImportCount"))->text();
        key(Qt::Key_Return);
    });
    QCOMPARE(shownCount, count);
    QCOMPARE(answer.choice, Platform::ImportChoice::Add);
    QCOMPARE(answer.layout, probeImportBytes(bytes).guess.layout);
    QVERIFY(!answer.skipDuplicates);
}

void tst_ImportDialog::escapeCancels()
{
    const Platform::ImportAnswer answer = ask(goodreads, false, [](ImportDialog*) { key(Qt::Key_Escape); });
    QCOMPARE(answer.choice, Platform::ImportChoice::Cancel);
}

void tst_ImportDialog::fieldChosenWithTheKeyboard()
{
    // No column is named a title: the user picks one with the field choice's access key and the arrow
    // keys, ticks the duplicate check with its access key, and replaces with the button's.
    bool addEnabledBefore = true;
    bool addEnabledAfter = false;
    QString focusedAfterAccessKey;
    const Platform::ImportAnswer answer = ask(unknownNames, false, [&](ImportDialog* dialog) {
        addEnabledBefore = dialog->findChild<QPushButton*>(QStringLiteral("AddToCatalogue"))->isEnabled();
        accessKey(Qt::Key_F);
        focusedAfterAccessKey =
            QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        key(Qt::Key_Down); // (nothing) -> Title
        addEnabledAfter = dialog->findChild<QPushButton*>(QStringLiteral("AddToCatalogue"))->isEnabled();
        key(Qt::Key_Tab); // the Author column's choice, guessed
        key(Qt::Key_Tab); // the Year column's
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Down); // (nothing) -> Medium
        accessKey(Qt::Key_S);
        accessKey(Qt::Key_R);
    });
    QVERIFY(!addEnabledBefore);
    QCOMPARE(focusedAfterAccessKey, QStringLiteral("ImportField1"));
    QVERIFY(addEnabledAfter);
    QCOMPARE(answer.choice, Platform::ImportChoice::Replace);
    QVERIFY(answer.skipDuplicates);
    QCOMPARE(answer.layout.columns,
             (std::vector<ColumnUse>{plainUse(BookField::Title), plainUse(BookField::Authors),
                                     plainUse(BookField::Medium)}));
}

void tst_ImportDialog::headerAndDelimiterChanged()
{
    QStringList counts;
    int rowsWithHeader = -1;
    int rowsWithout = -1;
    int columnsSemicolon = -1;
    const Platform::ImportAnswer answer = ask(unknownNames, false, [&](ImportDialog* dialog) {
        auto* count = dialog->findChild<QLabel*>(QStringLiteral("ImportCount"));
        auto* preview = dialog->findChild<QTableWidget*>(QStringLiteral("ImportPreview"));
        counts << count->text();
        rowsWithHeader = preview->rowCount();
        accessKey(Qt::Key_H); // "First row is a header" off
        counts << count->text();
        rowsWithout = preview->rowCount();
        accessKey(Qt::Key_D); // the delimiter
        key(Qt::Key_Down);    // comma -> semicolon
        columnsSemicolon = preview->columnCount();
        counts << count->text();
        key(Qt::Key_Up);
        accessKey(Qt::Key_F);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
    });
    QCOMPARE(counts, (QStringList{"Books: 2", "Books: 3", "Books: 3"}));
    QCOMPARE(rowsWithHeader, 2);
    QCOMPARE(rowsWithout, 3);
    QCOMPARE(columnsSemicolon, 1);
    QCOMPARE(answer.choice, Platform::ImportChoice::Add);
    QCOMPARE(answer.layout.delimiter, ',');
    QVERIFY(!answer.layout.header);
    QCOMPARE(answer.layout.columns.front(), plainUse(BookField::Title));
}

void tst_ImportDialog::readAsListOnlyWhereOffered()
{
    bool shown = true;
    ask(goodreads, false, [&](ImportDialog* dialog) {
        shown = dialog->findChild<QPushButton*>(QStringLiteral("ReadAsList")) != nullptr;
        key(Qt::Key_Escape);
    });
    QVERIFY(!shown);
    const Platform::ImportAnswer answer = ask("Emma, a novel\nWalden, or Life in the Woods\n", true,
                                              [](ImportDialog*) { accessKey(Qt::Key_L); });
    QCOMPARE(answer.choice, Platform::ImportChoice::ReadAsList);
}

void tst_ImportDialog::accessibleNames()
{
    // The preview has a name of its own; a field choice is labelled by its column's name (the relation is
    // what assistive technology on Linux reads) and has a name that says so for the others.
    QStringList names;
    ask(goodreads, false, [&](ImportDialog* dialog) {
        QAccessibleInterface* preview = QAccessible::queryAccessibleInterface(
            dialog->findChild<QTableWidget*>(QStringLiteral("ImportPreview")));
        names << (preview ? preview->text(QAccessible::Name) : QString());
        for (const int column : {2, 10}) {
            QComboBox* choice = fieldChoice(dialog, column);
            names << choice->accessibleName();
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(choice);
            const auto labels = a ? a->relations(QAccessible::Label) : decltype(a->relations()){};
            names << (labels.isEmpty() ? QString() : labels.front().first->text(QAccessible::Name));
        }
        key(Qt::Key_Escape);
    });
    QCOMPARE(names, (QStringList{"Preview of the first rows of the file", "Field of column 2, Title", "Title",
                                 "Field of column 10, My Review", "My Review"}));
}

void tst_ImportDialog::screenshot()
{
    QImage picture;
    ask(goodreads, true, [&](ImportDialog* dialog) {
        QTest::qWait(100);
        picture = dialog->grab().toImage();
        key(Qt::Key_Escape);
    });
    QVERIFY(!picture.isNull());
    const QString path = QStringLiteral(QB_SCREENSHOT_DIR "/import-dialog.png");
    QVERIFY(picture.save(path));
    qInfo("dialog pictured in %s", qPrintable(path));
}

QTEST_MAIN(tst_ImportDialog)
#include "tst_importdialog.moc"
