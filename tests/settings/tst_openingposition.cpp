// The settings file as the main window reads it when it opens: where the window stands, the four values
// the rest of the program sees, and the about box placed from them.
#include "main/MainWindowTesting.h"
#include "settings/WindowPosition.h"
#include "ui/windows/AboutBox.h"
#include "ui/windows/SingleWindow.h"

using namespace mwt;

class TestOpeningPosition : public QObject
{
    Q_OBJECT
    MainWindowFixture m_fixture;

private slots:
    void init() { m_fixture.start(); }
    void cleanup()
    {
        closeWindow<AboutBox>();
        QTRY_VERIFY(!openWindow<AboutBox>());
        m_fixture.stop();
    }

    void valuesAndPlace_data();
    void valuesAndPlace();
};

void TestOpeningPosition::valuesAndPlace_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<WindowPosition>("values");

    const QByteArray directive = "#Window1Position 50,80,900,300\n";
    QTest::newRow("the directive") << directive << WindowPosition{50, 80, 900, 300};
    // Reading stops at the first line that does not begin with "#" or "'": the four values stay 0.
    QTest::newRow("a first empty line") << "\n" + directive << WindowPosition{};
    QTest::newRow("only another directive") << QByteArray("#Other 1\n") << WindowPosition{};
    // A byte-order mark that an editor wrote at the start of the file is no character of its first line.
    QTest::newRow("a byte-order mark before the directive")
        << "\xEF\xBB\xBF" + directive << WindowPosition{50, 80, 900, 300};
    QTest::newRow("an empty file") << QByteArray() << WindowPosition{};
    QTest::newRow("the directive with four zeros")
        << QByteArray("#Window1Position 0,0,0,0\n") << WindowPosition{};
}

void TestOpeningPosition::valuesAndPlace()
{
    QFETCH(QByteArray, settings);
    QFETCH(WindowPosition, values);

    // Low enough that the about box's test against the stored top tells 0 from the default 150.
    const QRect screen(0, 0, 1280, 400);
    m_fixture.fake->screen = screen;
    QVERIFY(writeBytes(settingsPath(), settings));
    m_fixture.window = showMainWindow();
    Window1* window = m_fixture.window.get();
    QVERIFY(window);

    const ModuleState& state = moduleState();
    QCOMPARE((WindowPosition{state.windowTop, state.windowLeft, state.windowWidth, state.windowHeight}),
             values);
    const QRect content = window->contentGeometry();
    if (values == WindowPosition{}) {
        // At its minimum size, the whole window with room for its title bar on the screen.
        QCOMPARE(content.size(), window->contentArea()->minimumSize());
        const QRect frame = window->geometry();
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(frame.left())
                                                        .arg(frame.top())
                                                        .arg(frame.width())
                                                        .arg(frame.height())));
        QVERIFY(frame.top() >= titleBarHeight);
    } else {
        QCOMPARE(content, QRect(values.left, values.top, values.width, values.height));
    }

    QVERIFY(window->_HelpAboutBox_Action());
    AboutBox* box = openWindow<AboutBox>();
    QVERIFY(box);
    // The box goes next to the window unless the stored top leaves it no room below.
    const bool roomBelow = screen.height() >= AboutBox::boxHeight + values.top;
    QCOMPARE(box->geometry().top(),
             roomBelow ? content.top() + 20 : screen.height() - AboutBox::boxHeight - 20);
    if (roomBelow) {
        QCOMPARE(box->geometry().left(), content.left() + 20);
    }
}

QB_MAIN_WINDOW_TEST_MAIN(TestOpeningPosition)
#include "tst_openingposition.moc"
