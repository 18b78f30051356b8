// How the main window looks under any desktop theme and font: its own light palette, so the heading
// colours and the green of matched cells are drawn on light backgrounds with black text, and labels
// wide enough for their captions.

#include "MainWindowTesting.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

using namespace mwt;

namespace {

QPalette darkDesktopPalette()
{
    QPalette p(QColor(53, 53, 53), QColor(45, 45, 45));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(role, QColor(238, 238, 236));
    }
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    return p;
}

bool isLight(const QColor& c)
{
    return c.lightness() >= 200;
}

int luminance(QRgb pixel)
{
    return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000;
}

// The darkest pixel of an area of an image, as its luminance.
int darkest(const QImage& image, const QRect& area)
{
    int low = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            low = std::min(low, luminance(image.pixel(x, y)));
        }
    }
    return low;
}

bool hasPixelNear(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class tst_Window1Look : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keepsItsLightPalette_data();
    void keepsItsLightPalette();
    void sortedHeadingIsRedOnLight_data();
    void sortedHeadingIsRedOnLight();
    void matchedCellsAreBlackOnGreen_data();
    void matchedCellsAreBlackOnGreen();
    void labelsFitTheirCaptions_data();
    void labelsFitTheirCaptions();

private:
    MainWindowFixture m_f;
    QPalette m_desktopPalette;
    QFont m_desktopFont;
};

void tst_Window1Look::initTestCase()
{
    // Run once more under a real dark desktop theme, which must then have reached the application.
    if (qEnvironmentVariableIsSet("QB_DARK_DESKTOP_THEME")) {
        QVERIFY2(!isLight(QApplication::palette().color(QPalette::Window)), "the desktop theme is not dark");
        QVERIFY2(!isLight(QApplication::palette().color(QPalette::Base)), "the desktop theme is not dark");
    }
}

void tst_Window1Look::init()
{
    m_f.start();
    m_desktopPalette = QApplication::palette();
    m_desktopFont = QApplication::font();
}

void tst_Window1Look::cleanup()
{
    QApplication::setPalette(m_desktopPalette);
    QApplication::setFont(m_desktopFont);
    m_f.stop();
}

void tst_Window1Look::keepsItsLightPalette_data()
{
    QTest::addColumn<bool>("darkDesktop");
    QTest::newRow("light desktop") << false;
    QTest::newRow("dark desktop") << true;
}

void tst_Window1Look::keepsItsLightPalette()
{
    QFETCH(bool, darkDesktop);
    if (darkDesktop) {
        QApplication::setPalette(darkDesktopPalette());
    }
    QVERIFY(m_f.openWith({"Emma|Austen|p|1|"}));
    // A dark theme that arrives while the window is open changes nothing either.
    QApplication::setPalette(darkDesktopPalette());
    for (const char* name : {"ContentArea", "Label4", "LB1", "MyTitle", "AddRow", "MyGist", "NoBooks"}) {
        const QWidget* w = control<QWidget>(m_f.window.get(), name);
        QVERIFY2(w, name);
        const QPalette p = w->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QVERIFY2(isLight(p.color(group, QPalette::Window)), name);
            QVERIFY2(isLight(p.color(group, QPalette::Button)), name);
            QCOMPARE(p.color(group, QPalette::Base), QColor(255, 255, 255));
            QCOMPARE(p.color(group, QPalette::WindowText), QColor(0, 0, 0));
            QCOMPARE(p.color(group, QPalette::Text), QColor(0, 0, 0));
            QCOMPARE(p.color(group, QPalette::ButtonText), QColor(0, 0, 0));
        }
        QVERIFY2(!isLight(p.color(QPalette::Disabled, QPalette::ButtonText)), name);
    }
    QCOMPARE(control<QLabel>(m_f.window.get(), "Label10")->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
}

void tst_Window1Look::sortedHeadingIsRedOnLight_data()
{
    QTest::addColumn<bool>("darkDesktop");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("red");
    QTest::newRow("light desktop, title") << false << "TitleC"
                                          << "Label1";
    QTest::newRow("dark desktop, title") << true << "TitleC"
                                         << "Label1";
    QTest::newRow("dark desktop, medium") << true << "MediumC"
                                          << "Label3";
}

void tst_Window1Look::sortedHeadingIsRedOnLight()
{
    QFETCH(bool, darkDesktop);
    QFETCH(QString, area);
    QFETCH(QString, red);
    if (darkDesktop) {
        QApplication::setPalette(darkDesktopPalette());
    }
    QVERIFY(m_f.openWith({"b|x|p|0|", "a|y|q|1|"}));
    QTest::mouseClick(control<QWidget>(m_f.window.get(), qPrintable(area)), Qt::LeftButton);
    for (const char* name : {"Label1", "Label2", "Label3", "Label9"}) {
        QLabel* label = control<QLabel>(m_f.window.get(), name);
        const QColor text = name == red ? QColor(255, 0, 0) : QColor(0, 0, 0);
        QCOMPARE(label->palette().color(QPalette::WindowText), text);
        // Drawn: the caption's colour on the window's light background.
        const QImage drawn = m_f.window->contentArea()->grab(label->geometry()).toImage();
        QVERIFY2(isLight(drawn.pixelColor(drawn.width() - 1, 0)), name);
        QVERIFY2(hasPixelNear(drawn, text), name);
    }
}

void tst_Window1Look::matchedCellsAreBlackOnGreen_data()
{
    QTest::addColumn<bool>("darkDesktop");
    QTest::newRow("light desktop") << false;
    QTest::newRow("dark desktop") << true;
}

void tst_Window1Look::matchedCellsAreBlackOnGreen()
{
    QFETCH(bool, darkDesktop);
    if (darkDesktop) {
        QApplication::setPalette(darkDesktopPalette());
    }
    QVERIFY(m_f.openWith({"Emma Emma Emma|Austen|Paper|1|", "Dune|Herbert|Audio|0|"}));
    control<QLineEdit>(m_f.window.get(), "SearchString")->setText(QStringLiteral("emma"));
    button(m_f.window.get(), "MyFind")->click();
    m_f.window->LB1()->clearSelection();

    BookTableView* view = m_f.window->LB1();
    const QImage drawn = view->viewport()->grab().toImage();
    const QRect matched = view->visualRect(view->model()->index(0, TitleColumn)).adjusted(1, 1, -2, -2);
    QCOMPARE(drawn.pixelColor(matched.right() - 1, matched.center().y()), QColor(174, 255, 149));
    QVERIFY2(darkest(drawn, matched) < 80, "the matched title is not drawn in black");
    // The plain cell below keeps the light base with black text.
    const QRect plain = view->visualRect(view->model()->index(1, TitleColumn)).adjusted(1, 1, -2, -2);
    QCOMPARE(drawn.pixelColor(plain.right() - 1, plain.center().y()), QColor(255, 255, 255));
    QVERIFY2(darkest(drawn, plain) < 80, "the plain title is not drawn in black");
}

void tst_Window1Look::labelsFitTheirCaptions_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QStringList>("mustGrow");
    // The captions that clip at these sizes in any common desktop font.
    QTest::newRow("desktop font") << 0 << QStringList();
    QTest::newRow("large font") << 16 << QStringList{"Label2", "Label5", "Label6"};
    QTest::newRow("very large font") << 24 << QStringList{"Label1", "Label2", "Label3",
                                                          "Label4", "Label5", "Label6"};
}

void tst_Window1Look::labelsFitTheirCaptions()
{
    QFETCH(int, pointSize);
    QFETCH(QStringList, mustGrow);
    if (pointSize > 0) {
        QFont font = QApplication::font();
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    QVERIFY(m_f.openWith({}));
    // Name, left as laid out at the design size, design width, and the click area over it.
    const QList<std::tuple<const char*, int, int, const char*>> labels = {
        {"Label1", 22, 30, "TitleC"}, {"Label2", 281, 65, "AuthorC"}, {"Label3", 542, 55, "MediumC"},
        {"Label9", 649, 10, "ReadC"}, {"Label11", 280, 30, nullptr},  {"Label4", 21, 39, nullptr},
        {"Label5", 20, 70, nullptr},  {"Label6", 20, 60, nullptr},    {"Label7", 400, 96, nullptr},
        {"Label8", 266, 79, nullptr}, {"Label10", 400, 280, nullptr},
    };
    for (const auto& [name, left, width, areaName] : labels) {
        const QLabel* label = control<QLabel>(m_f.window.get(), name);
        QVERIFY2(label, name);
        const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
        const QString where = QStringLiteral("%1 at %2, %3 wide, caption %4")
                                  .arg(name)
                                  .arg(label->x())
                                  .arg(label->width())
                                  .arg(needed);
        QVERIFY2(std::abs(label->x() - left) <= 1, qPrintable(where));
        QVERIFY2(label->width() >= needed, qPrintable(where));
        QVERIFY2(label->width() == (needed > width ? needed : width), qPrintable(where));
        if (mustGrow.contains(QLatin1String(name))) {
            QVERIFY2(label->width() > width, qPrintable(where));
        }
        if (areaName) {
            QCOMPARE(control<QWidget>(m_f.window.get(), areaName)->geometry(), label->geometry());
        }
    }
}

QB_MAIN_WINDOW_TEST_MAIN(tst_Window1Look)

#include "tst_window1look.moc"
