#include "screenshot/MakeScreenshot.h"
#include "screenshot/ScreenCapture.h"
#include "state/ModuleState.h"
#include "state/ShutterSound.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {
const QString savedMessage =
    QStringLiteral("Screenshot has been saved to the Quirebook folder on the Desktop!");

// Mean absolute difference of the colour channels; JPEG at quality 100 stays within a few levels.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

// A window shaped like the catalogue window: a content widget with a coloured table at 20, 29.
struct TableWindow
{
    QWidget window;
    QWidget* content = nullptr;
    QTableView* table = nullptr;
    QStandardItemModel model{12, 4};

    TableWindow()
    {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        content = new QWidget(&window);
        content->setGeometry(0, 0, 420, 300);
        table = new QTableView(content);
        table->setModel(&model);
        table->setGeometry(20, 29, 330, 222);
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c) {
                auto* item = new QStandardItem(QStringLiteral("Book %1/%2").arg(r).arg(c));
                item->setBackground(QColor::fromHsv((r * 47 + c * 89) % 360, 200, 230));
                model.setItem(r, c, item);
            }
        }
        window.setGeometry(90, 70, 420, 300);
        window.show();
    }
};
} // namespace

class TestScreenshot : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savesTheTableAsShown();
    void coveringWindowIsInThePicture();
    void fillsTheFirstGap_data();
    void fillsTheFirstGap();
    void nextAfterExistingPictures();
    void emptyTableWritesNothing();
    void unwritableFolderIsSilent();
    void captureSize_data();
    void captureSize();
    void areaOffTheScreenStaysEmpty();
    void jpegWriteResult();

private:
    QString desktop() const { return QDir(m_home.path()).filePath("Desktop"); }
    QString pictures() const { return QDir(desktop()).filePath("Quirebook"); }
    bool waitShown(QWidget& w);

    QTemporaryDir m_home;
    QTemporaryDir m_noSound;
    std::unique_ptr<FakePlatform> m_platform;
};

void TestScreenshot::initTestCase()
{
    QVERIFY(m_home.isValid());
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(m_home.path()).filePath(".config")));
    QCOMPARE(desktopFolder(), desktop());
}

void TestScreenshot::init()
{
    m_platform = std::make_unique<FakePlatform>();
    resetShutterSound(m_noSound.path());
    QDir(desktop()).removeRecursively();
    QVERIFY(QDir().mkpath(desktop()));
}

void TestScreenshot::cleanup()
{
    m_platform.reset();
}

bool TestScreenshot::waitShown(QWidget& w)
{
    if (!QTest::qWaitForWindowExposed(&w)) {
        return false;
    }
    // Let the X server finish drawing before its pixels are read.
    QApplication::processEvents();
    QApplication::sync();
    return true;
}

void TestScreenshot::savesTheTableAsShown()
{
    TableWindow w;
    QVERIFY(waitShown(w.window));
    QVERIFY(!QFileInfo::exists(pictures()));

    const QString path = MakeScreenshot(w.content, w.table);

    QCOMPARE(path, QDir(pictures()).filePath("Quirebook 1.jpg"));
    QVERIFY(QFileInfo(pictures()).isDir());
    QCOMPARE(QDir(pictures()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"Quirebook 1.jpg"});
    QCOMPARE(m_platform->messages, QStringList{savedMessage});
    QCOMPARE(shutterSoundLookups(), 1);

    const qreal scale = w.window.devicePixelRatioF();
    const QImage saved(path, "jpeg");
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), QSize(std::lround(330 * scale), std::lround(222 * scale)));

    // The widget's own drawing at the screen's density is what the screen shows; passed through the same
    // JPEG writer it matches up to rounding.
    const QImage drawn = w.table->grab().toImage().scaled(saved.size());
    QTemporaryDir scratch;
    QVERIFY(SaveAsJPEGMBS(scratch.filePath("drawn.jpg"), drawn, 100));
    const QImage drawnJpeg(scratch.filePath("drawn.jpg"), "jpeg");
    const double same = meanDifference(saved, drawnJpeg);
    QVERIFY2(same < 1.0, qPrintable(QString::number(same)));
    // A picture taken a few points off would not match.
    const QImage shifted = w.content->grab(QRect(25, 34, 330, 222)).toImage().scaled(saved.size());
    const double off = meanDifference(saved, shifted);
    QVERIFY2(off > 15.0, qPrintable(QString::number(off)));
}

void TestScreenshot::coveringWindowIsInThePicture()
{
    TableWindow w;
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setAutoFillBackground(true);
    QPalette pal = cover.palette();
    pal.setColor(QPalette::Window, QColor(255, 0, 0));
    cover.setPalette(pal);
    // Covers the table's top-left corner: table at 110, 99 on the screen.
    cover.setGeometry(100, 90, 60, 50);
    QVERIFY(waitShown(w.window));
    cover.show();
    cover.raise();
    QVERIFY(waitShown(cover));

    const QString path = MakeScreenshot(w.content, w.table);
    const QImage saved(path, "jpeg");
    QVERIFY(!saved.isNull());
    const qreal scale = w.window.devicePixelRatioF();
    // Inside the cover: 10 points of it overlap the table on the left and 11 at the top.
    const QColor inside = saved.pixelColor(int(5 * scale), int(5 * scale));
    QVERIFY2(inside.red() > 230 && inside.green() < 30 && inside.blue() < 30, qPrintable(inside.name()));
    const QColor outside = saved.pixelColor(int(200 * scale), int(150 * scale));
    QVERIFY2(!(outside.red() > 230 && outside.green() < 30 && outside.blue() < 30),
             qPrintable(outside.name()));
}

void TestScreenshot::fillsTheFirstGap_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QStringList{} << QStringList{} << "Quirebook 1.jpg";
    QTest::newRow("1 and 3") << QStringList{"Quirebook 1.jpg", "Quirebook 3.jpg"} << QStringList{}
                             << "Quirebook 2.jpg";
    QTest::newRow("1 to 3") << QStringList{"Quirebook 1.jpg", "Quirebook 2.jpg", "Quirebook 3.jpg"}
                            << QStringList{} << "Quirebook 4.jpg";
    QTest::newRow("a folder counts") << QStringList{"Quirebook 1.jpg"} << QStringList{"Quirebook 2.jpg"}
                                     << "Quirebook 3.jpg";
    QTest::newRow("other names do not")
        << QStringList{"Quirebook 01.jpg", "Quirebook1.jpg", "Quirebook 1.JPEG"} << QStringList{}
        << "Quirebook 1.jpg";
    QTest::newRow("gap at 1") << QStringList{"Quirebook 2.jpg"} << QStringList{} << "Quirebook 1.jpg";
}

void TestScreenshot::fillsTheFirstGap()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QTemporaryDir dir;
    for (const QString& f : files) {
        QFile file(dir.filePath(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    for (const QString& f : folders) {
        QVERIFY(QDir(dir.path()).mkdir(f));
    }
    QTEST(QFileInfo(nextScreenshotPath(dir.path())).fileName(), "expected");
}

void TestScreenshot::nextAfterExistingPictures()
{
    QVERIFY(QDir().mkpath(pictures()));
    for (const char* name : {"Quirebook 1.jpg", "Quirebook 3.jpg"}) {
        QFile file(QDir(pictures()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    TableWindow w;
    QVERIFY(waitShown(w.window));
    QCOMPARE(MakeScreenshot(w.content, w.table), QDir(pictures()).filePath("Quirebook 2.jpg"));
    QVERIFY(!QImage(QDir(pictures()).filePath("Quirebook 2.jpg"), "jpeg").isNull());
    for (const char* name : {"Quirebook 1.jpg", "Quirebook 3.jpg"}) {
        QFile file(QDir(pictures()).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep"));
    }
    QCOMPARE(m_platform->messages, QStringList{savedMessage});
}

void TestScreenshot::emptyTableWritesNothing()
{
    TableWindow w;
    w.table->resize(0, 222);
    QVERIFY(waitShown(w.window));
    QCOMPARE(MakeScreenshot(w.content, w.table), QString());
    QVERIFY(QFileInfo(pictures()).isDir());
    QVERIFY(QDir(pictures()).isEmpty());
    QVERIFY(m_platform->messages.isEmpty());
    QCOMPARE(shutterSoundLookups(), 0);
}

void TestScreenshot::unwritableFolderIsSilent()
{
    // "Quirebook" on the Desktop is a file, so no picture can go into it.
    QFile blocker(pictures());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    TableWindow w;
    QVERIFY(waitShown(w.window));
    QCOMPARE(MakeScreenshot(w.content, w.table), QString());
    QVERIFY(QFileInfo(pictures()).isFile());
    QVERIFY(m_platform->messages.isEmpty());
    QCOMPARE(shutterSoundLookups(), 0);
}

void TestScreenshot::captureSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("picture");

    QTest::newRow("ordinary") << 200 << 120 << true;
    QTest::newRow("one pixel") << 1 << 1 << true;
    QTest::newRow("odd device size") << 37 << 19 << true;
    QTest::newRow("zero width") << 0 << 100 << false;
    QTest::newRow("zero height") << 100 << 0 << false;
    QTest::newRow("negative") << -5 << 40 << false;
}

void TestScreenshot::captureSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, picture);
    const QImage image = ScreenshotRectMBS(10, 10, width, height);
    QCOMPARE(!image.isNull(), picture);
    if (picture) {
        QCOMPARE(image.size(), QSize(width, height));
    }
}

void TestScreenshot::areaOffTheScreenStaysEmpty()
{
    QWidget fill;
    fill.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    fill.setAutoFillBackground(true);
    QPalette pal = fill.palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 255));
    fill.setPalette(pal);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    fill.setGeometry(screen.right() - 99, 0, 100, 100);
    fill.show();
    QVERIFY(waitShown(fill));

    const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    // 40 points on the screen, 60 beyond its right edge.
    const QImage image = ScreenshotRectMBS(screen.right() - 39, 20, int(100 * scale), int(40 * scale));
    QCOMPARE(image.size(), QSize(int(100 * scale), int(40 * scale)));
    const QColor onScreen = image.pixelColor(int(20 * scale), int(20 * scale));
    QCOMPARE(onScreen.alpha(), 255);
    QVERIFY2(onScreen.blue() > 230 && onScreen.red() < 30, qPrintable(onScreen.name()));
    const QColor beyond = image.pixelColor(int(70 * scale), int(20 * scale));
    QCOMPARE(beyond.alpha(), 0);
}

void TestScreenshot::jpegWriteResult()
{
    QTemporaryDir dir;
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    const QString good = dir.filePath("a.jpg");
    QVERIFY(SaveAsJPEGMBS(good, image, 100));
    const QImage back(good, "jpeg");
    QCOMPARE(back.size(), image.size());
    QVERIFY(meanDifference(back, image) < 2.0);

    QVERIFY(!SaveAsJPEGMBS(dir.filePath("missing/a.jpg"), image, 100));
    QVERIFY(!SaveAsJPEGMBS(dir.filePath("b.jpg"), QImage(), 100));
    QVERIFY(!QFileInfo::exists(dir.filePath("b.jpg")));

    // Quality is passed on: a low quality gives a much smaller file of a detailed picture.
    QImage noise(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
        }
    }
    QVERIFY(SaveAsJPEGMBS(dir.filePath("hi.jpg"), noise, 100));
    QVERIFY(SaveAsJPEGMBS(dir.filePath("lo.jpg"), noise, 10));
    QVERIFY(QFileInfo(dir.filePath("lo.jpg")).size() * 2 < QFileInfo(dir.filePath("hi.jpg")).size());
}

int main(int argc, char** argv)
{
#ifdef QB_SCALE_FACTOR
    qputenv("QT_SCALE_FACTOR", QB_SCALE_FACTOR);
#endif
    QApplication app(argc, argv);
    TestScreenshot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenshot.moc"
