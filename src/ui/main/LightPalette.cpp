#include "ui/main/LightPalette.h"

#include <utility>

QPalette lightPalette()
{
    // The greys of Qt's own light palette, which the window has on a desktop without a theme, so that
    // it looks the same there as before.
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor window(239, 239, 239);
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::WindowText, black},
        {QPalette::Window, window},
        {QPalette::Button, window},
        {QPalette::ButtonText, black},
        {QPalette::Light, white},
        {QPalette::Midlight, QColor(202, 202, 202)},
        {QPalette::Mid, QColor(184, 184, 184)},
        {QPalette::Dark, QColor(159, 159, 159)},
        {QPalette::Shadow, QColor(118, 118, 118)},
        {QPalette::Text, black},
        {QPalette::BrightText, white},
        {QPalette::Base, white},
        {QPalette::AlternateBase, QColor(247, 247, 247)},
        {QPalette::Highlight, QColor(48, 140, 198)},
        {QPalette::HighlightedText, white},
        {QPalette::ToolTipBase, QColor(255, 255, 220)},
        {QPalette::ToolTipText, black},
        {QPalette::PlaceholderText, QColor(0, 0, 0, 128)},
        {QPalette::Link, QColor(0, 0, 255)},
        {QPalette::LinkVisited, QColor(255, 0, 255)},
    };
    QPalette p;
    for (const auto& [role, colour] : roles) {
        p.setColor(QPalette::All, role, colour);
    }
    const QColor greyedText(190, 190, 190);
    const std::pair<QPalette::ColorRole, QColor> disabled[] = {
        {QPalette::WindowText, greyedText},           {QPalette::Text, greyedText},
        {QPalette::ButtonText, greyedText},           {QPalette::Base, window},
        {QPalette::Dark, QColor(190, 190, 190)},      {QPalette::Shadow, QColor(177, 177, 177)},
        {QPalette::Highlight, QColor(145, 145, 145)},
    };
    for (const auto& [role, colour] : disabled) {
        p.setColor(QPalette::Disabled, role, colour);
    }
    return p;
}
