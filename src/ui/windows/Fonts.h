#pragma once

#include <QFont>
#include <QWidget>

// The widget's own font in bold.
inline QFont boldFont(const QWidget* w)
{
    QFont font = w->font();
    font.setBold(true);
    return font;
}

// Arial at a size in screen points; one point is one pixel before scaling.
inline QFont arialFont(int size, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}
