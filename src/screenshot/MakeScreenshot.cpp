#include "screenshot/MakeScreenshot.h"

#include "platform/Platform.h"
#include "screenshot/ScreenCapture.h"
#include "state/ModuleState.h"
#include "state/ShutterSound.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <cmath>

namespace {
// The fixed place of the table in the content area.
constexpr int tableLeft = 20;
constexpr int tableTop = 29;
constexpr int jpegQuality = 100;
} // namespace

QString screenshotFolder()
{
    return QDir(desktopFolder()).filePath(QStringLiteral("Quirebook"));
}

QString nextScreenshotPath(const QString& folder)
{
    const QDir dir(folder);
    for (qint64 n = 1;; ++n) {
        const QString path = dir.filePath(QStringLiteral("Quirebook %1.jpg").arg(n));
        const QFileInfo info(path);
        // A dangling link is an item too: writing through it would land outside the folder.
        if (!info.exists() && !info.isSymLink()) {
            return path;
        }
    }
}

QString MakeScreenshot(QWidget* contentArea, QWidget* lb1)
{
    const QString folder = screenshotFolder();
    if (!QFileInfo(folder).exists()) {
        QDir().mkpath(folder);
    }

    const QPoint corner = contentArea->mapToGlobal(QPoint(0, 0));
    const qreal scale = contentArea->window()->devicePixelRatioF();
    const int width = int(std::lround(lb1->width() * scale));
    const int height = int(std::lround(lb1->height() * scale));
    const QImage picture = ScreenshotRectMBS(corner.x() + tableLeft, corner.y() + tableTop, width, height);

    const QString path = nextScreenshotPath(folder);
    if (!SaveAsJPEGMBS(path, picture, jpegQuality)) {
        return {};
    }
    playShutterSound();
    platform().message(contentArea->window(),
                       QStringLiteral("Screenshot has been saved to the Quirebook folder on the Desktop!"));
    return path;
}
