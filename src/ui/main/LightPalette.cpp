#include "ui/main/LightPalette.h"

#include <QStyle>
#include <QStyleFactory>

#include <memory>

QPalette lightPalette()
{
    // Qt's own light palette, the one the window has on a desktop without a theme of its own.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239));
}
