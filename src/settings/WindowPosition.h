#pragma once

#include "settings/Directives.h"

#include <QList>
#include <QRect>
#include <QtGlobal>

// The main window's top, left, width and height in points, as the settings file keeps them.
struct WindowPosition
{
    qint32 top = 0;
    qint32 left = 0;
    qint32 width = 0;
    qint32 height = 0;
    bool operator==(const WindowPosition&) const = default;
};

inline constexpr WindowPosition defaultWindowPosition{150, 150, 700, 498};

// Reads the settings file at path into directives and returns the position it gives: the defaults when
// the file does not open, zeros when it opens without a Window1Position directive.
WindowPosition LoadWindowPosition(const QString& path, QList<directiveClass>& directives);
// Rewrites the settings file with its one line; false when it could not be written.
bool SaveWindowPosition(const QString& path, const WindowPosition& position);

// Room left for a window's title bar above its menu bar.
inline constexpr int titleBarHeight = 32;

// True when some of the strip above the content area, where the title bar and the menu bar (menuBarHeight
// high) lie, is on one of the screens; a window placed otherwise could not be reached to move it.
bool titleBarOnScreen(const WindowPosition& position, int menuBarHeight, const QList<QRect>& screens);

// The top left of a content area (below a menu bar menuBarHeight high) that puts the whole window, title
// bar included, at the top left of the available area.
QPoint contentTopLeftOnScreen(const QRect& available, int menuBarHeight);

// A field of a directive value read as a decimal number made an integer; empty or not a number gives 0.
qint32 directiveNumber(QStringView field);
