#include "QuirebookIcon.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

class tst_icon : public QObject
{
    Q_OBJECT

private slots:
    void everyDrawnSizeIsCompiledIn_data();
    void everyDrawnSizeIsCompiledIn();
};

void tst_icon::everyDrawnSizeIsCompiledIn_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QTest::addRow("%dpx", size) << size;
    }
}

// The window icon must be the drawing that is installed into the desktop's icon theme, pixel for
// pixel, so that the title bar, the task bar and the menus all show the same picture.
void tst_icon::everyDrawnSizeIsCompiledIn()
{
    QFETCH(int, size);
    const QIcon icon = quirebookIcon();
    QVERIFY(!icon.isNull());
    QVERIFY2(icon.availableSizes().contains(QSize(size, size)), "size missing from the icon");

    const QImage shown =
        icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage drawn = QImage(QStringLiteral(QB_ICON_DIR "/%1x%1/quirebook.png").arg(size))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!drawn.isNull());
    QCOMPARE(shown.size(), drawn.size());
    QCOMPARE(shown, drawn);
}

QTEST_MAIN(tst_icon)
#include "tst_icon.moc"
