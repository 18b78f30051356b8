#include "BuildConfig.h"
#include "state/ModuleState.h"
#include "support/FakePlatform.h"
#include "support/PrivateHome.h"
#include "ui/windows/AboutBox.h"
#include "ui/windows/SingleWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {
template <typename T>
T* child(QWidget* w, const char* name)
{
    return w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
}
} // namespace

class TestAbout : public QObject
{
    Q_OBJECT
    PrivateHome m_home;

private slots:
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void showPlacesAndReuses();
    void lowSettingsTopKeepsTheOpenLeft();
    void layout();
    void versionLabel_data();
    void versionLabel();
    void buttonsOpenAddresses();

private:
    std::unique_ptr<FakePlatform> m_platform;
};

void TestAbout::init()
{
    m_platform = std::make_unique<FakePlatform>();
    m_platform->screen = QRect(0, 0, 1400, 1000);
}

void TestAbout::cleanup()
{
    closeWindow<AboutBox>();
    QTRY_VERIFY(!openWindow<AboutBox>());
    resetModuleState();
    m_platform.reset();
}

void TestAbout::placement_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("windowTop");
    QTest::addColumn<QPoint>("mainTopLeft");
    QTest::addColumn<QPoint>("defaultTopLeft");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("not moved") << 1000 << 100 << QPoint(100, 100) << QPoint(568, 371) << QPoint(120, 120);
    QTest::newRow("moved since opening")
        << 1000 << 100 << QPoint(50, 300) << QPoint(568, 371) << QPoint(70, 320);
    QTest::newRow("opened low") << 1000 << 900 << QPoint(100, 100) << QPoint(568, 371) << QPoint(568, 722);
    QTest::newRow("opened low, moved up") << 1000 << 900 << QPoint(40, 10) << QPoint(7, 8) << QPoint(7, 722);
    // The test looks at the top from the settings, not the current one.
    QTest::newRow("moved low after opening high")
        << 1000 << 100 << QPoint(30, 950) << QPoint(568, 371) << QPoint(50, 970);
    QTest::newRow("exactly fits") << 1000 << 742 << QPoint(10, 742) << QPoint(568, 371) << QPoint(30, 762);
    QTest::newRow("one point over") << 1000 << 743 << QPoint(10, 743) << QPoint(568, 371) << QPoint(568, 722);
    QTest::newRow("small screen") << 200 << 0 << QPoint(0, 0) << QPoint(3, 4) << QPoint(3, -78);
}

void TestAbout::placement()
{
    QFETCH(int, available);
    QFETCH(int, windowTop);
    QFETCH(QPoint, mainTopLeft);
    QFETCH(QPoint, defaultTopLeft);
    QTEST(aboutBoxTopLeft(available, AboutBox::boxHeight, windowTop, mainTopLeft, defaultTopLeft),
          "expected");
}

void TestAbout::showPlacesAndReuses()
{
    moduleState().windowTop = 100;
    showAboutBox(QPoint(100, 100));
    QPointer<AboutBox> box = openWindow<AboutBox>();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->geometry(), QRect(120, 120, 264, 258));

    showAboutBox(QPoint(50, 300));
    QCOMPARE(openWindow<AboutBox>(), box.data());
    QCOMPARE(box->geometry().topLeft(), QPoint(70, 320));
}

void TestAbout::lowSettingsTopKeepsTheOpenLeft()
{
    moduleState().windowTop = 900;
    showAboutBox(QPoint(100, 100));
    QPointer<AboutBox> box = openWindow<AboutBox>();
    QVERIFY(box);
    QCOMPARE(box->geometry().top(), 722);
    // A new box stands across the middle of the screen.
    QCOMPARE(box->geometry().left(), (1400 - 264) / 2);

    box->setGeometry(QRect(QPoint(333, 50), box->size()));
    showAboutBox(QPoint(600, 20));
    QCOMPARE(openWindow<AboutBox>(), box.data());
    QCOMPARE(box->geometry().topLeft(), QPoint(333, 722));
}

void TestAbout::layout()
{
    showAboutBox(QPoint(0, 0));
    AboutBox* box = openWindow<AboutBox>();
    QCOMPARE(box->windowTitle(), QStringLiteral("About..."));
    QCOMPARE(box->size(), QSize(264, 258));
    QCOMPARE(box->minimumSize(), box->maximumSize());
    QVERIFY(!(box->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
    QVERIFY(box->windowFlags() & Qt::WindowCloseButtonHint);

    QLabel* name = child<QLabel>(box, "Label1");
    QCOMPARE(name->text(), QStringLiteral("Quirebook"));
    QCOMPARE(name->geometry(), QRect(20, 20, 224, 45));
    QVERIFY(name->font().bold());
    QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
    QCOMPARE(child<QLabel>(box, "Label3")->text(), QStringLiteral("Version:"));
    QVERIFY(child<QLabel>(box, "Label3")->fontMetrics().horizontalAdvance("Version:") <= 56);
    QCOMPARE(child<QLabel>(box, "Label3")->geometry(), QRect(72, 60, 56, 20));
    QCOMPARE(child<QLabel>(box, "Label4")->geometry(), QRect(131, 60, 61, 20));
    QVERIFY(child<QLabel>(box, "Label4")->alignment() & Qt::AlignHCenter);

    QLabel* credits = child<QLabel>(box, "Label2");
    QCOMPARE(credits->geometry(), QRect(80, 86, 104, 87));
    const QStringList lines = credits->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[2].isEmpty());
    for (int i : {0, 1, 3, 4}) {
        QVERIFY(!lines[i].isEmpty());
    }
    // Every credit line fits the label's width.
    for (const QString& line : lines) {
        QVERIFY2(credits->fontMetrics().horizontalAdvance(line) <= 104, qPrintable(line));
    }

    QCOMPARE(child<QPushButton>(box, "PushButton1")->text(), QStringLiteral("Email Author"));
    QCOMPARE(child<QPushButton>(box, "PushButton1")->geometry(), QRect(72, 180, 120, 21));
    QCOMPARE(child<QPushButton>(box, "PushButton2")->text(), QStringLiteral("Visit Web Site"));
    QCOMPARE(child<QPushButton>(box, "PushButton2")->geometry(), QRect(72, 217, 120, 21));
}

void TestAbout::versionLabel_data()
{
    QTest::addColumn<QString>("longVersion");
    QTest::newRow("plain") << "2.4.1";
    QTest::newRow("with words") << "2.4.1 (build 77)";
    QTest::newRow("empty") << "";
}

void TestAbout::versionLabel()
{
    QFETCH(QString, longVersion);
    moduleState().version.LongVersion = longVersion;
    showAboutBox(QPoint(0, 0));
    QCOMPARE(child<QLabel>(openWindow<AboutBox>(), "Label4")->text(), longVersion);
}

void TestAbout::buttonsOpenAddresses()
{
    showAboutBox(QPoint(0, 0));
    QPointer<AboutBox> box = openWindow<AboutBox>();
    const QUrl mail(QStringLiteral("mailto:") + QString::fromUtf8(BuildConfig::authorMailAddress));
    const QUrl site(QString::fromUtf8(BuildConfig::webSiteAddress));

    child<QPushButton>(box, "PushButton1")->click();
    child<QPushButton>(box, "PushButton1")->click();
    child<QPushButton>(box, "PushButton2")->click();
    QCOMPARE(m_platform->openedAddresses, (QList<QUrl>{mail, mail, site}));
    QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
    QCOMPARE(mail.path(), QString::fromUtf8(BuildConfig::authorMailAddress));
    QApplication::processEvents();
    QVERIFY(box && box->isVisible());
    QVERIFY(m_platform->messages.isEmpty());
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
