// A paste into the help text under a real X server, where an empty clipboard or selection is a
// source without any format.
#include "support/PrivateHome.h"
#include "ui/windows/Help.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextEdit>

#include <memory>

class TestHelpPaste : public QObject
{
    Q_OBJECT
    PrivateHome m_home;

private slots:
    void initTestCase();
    void pasteOfNothingKeepsTheText_data();
    void pasteOfNothingKeepsTheText();
};

void TestHelpPaste::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb") {
        QSKIP("the clipboard and the selection are the X server's (run under xvfb-run)");
    }
}

void TestHelpPaste::pasteOfNothingKeepsTheText_data()
{
    QTest::addColumn<QString>("paste"); // a key sequence, or "middle click"
    QTest::newRow("Ctrl+V") << QStringLiteral("Ctrl+V");
    QTest::newRow("Shift+Insert") << QStringLiteral("Shift+Ins");
    QTest::newRow("middle click") << QStringLiteral("middle click");
}

void TestHelpPaste::pasteOfNothingKeepsTheText()
{
    QFETCH(QString, paste);
    const QClipboard::Mode mode = paste == u"middle click" ? QClipboard::Selection : QClipboard::Clipboard;
    auto help = std::make_unique<Help>();
    help->show();
    QVERIFY(QTest::qWaitForWindowExposed(help.get()));
    QTextEdit* area = help->textArea();
    area->setFocus();
    QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
    const QString stored = area->toPlainText();
    auto pasteNow = [&] {
        if (mode == QClipboard::Selection) {
            QTest::mouseClick(area->viewport(), Qt::MiddleButton, {}, area->cursorRect().center());
        } else {
            QTest::keySequence(area, QKeySequence(paste));
        }
    };

    QGuiApplication::clipboard()->clear(mode);
    QTRY_VERIFY(QGuiApplication::clipboard()->text(mode).isEmpty());
    pasteNow();
    QCOMPARE(area->toPlainText(), stored);

    // Text that is there is pasted as before.
    QGuiApplication::clipboard()->setText(QStringLiteral(" pasted"), mode);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(mode), QStringLiteral(" pasted"));
    pasteNow();
    QCOMPARE(area->toPlainText(), stored + QStringLiteral(" pasted"));
}

QTEST_MAIN(TestHelpPaste)
#include "tst_helppaste.moc"
