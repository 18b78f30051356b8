#include "screenshot/ScreenCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <cmath>

namespace {
QScreen* screenAt(const QPoint& point)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(point)) {
            return screen;
        }
    }
    return nullptr;
}
} // namespace

QImage ScreenshotRectMBS(int left, int top, int width, int height)
{
    if (width <= 0 || height <= 0) {
        return {};
    }
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);

    const QScreen* origin = screenAt(QPoint(left, top));
    const qreal scale = origin ? origin->devicePixelRatio() : qreal(1);
    const QRect area(left, top, int(std::ceil(width / scale)), int(std::ceil(height / scale)));

    QPainter painter(&picture);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect part = area & screen->geometry();
        if (part.isEmpty()) {
            continue;
        }
        // Window 0 is the whole screen; the offsets are the screen's own.
        const QPixmap grab =
            screen->grabWindow(0, part.x() - screen->geometry().x(), part.y() - screen->geometry().y(),
                               part.width(), part.height());
        if (grab.isNull()) {
            continue;
        }
        const QRectF target((part.x() - left) * scale, (part.y() - top) * scale, part.width() * scale,
                            part.height() * scale);
        painter.drawPixmap(target, grab, QRectF(grab.rect()));
    }
    painter.end();
    return picture;
}

bool SaveAsJPEGMBS(const QString& file, const QImage& image, int quality)
{
    if (image.isNull()) {
        return false;
    }
    const QFileInfo before(file);
    const bool existed = before.exists() || before.isSymLink();
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(quality);
    bool written = writer.write(image) && out.flush();
    out.close();
    written = written && out.error() == QFileDevice::NoError;
    // Half a picture is no picture: what this failed write made goes again.
    if (!written && !existed) {
        out.remove();
    }
    return written;
}
