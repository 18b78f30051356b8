#pragma once

#include <QPalette>

// The light palette that the main window keeps under any desktop theme: its heading, label and
// match colours were chosen for light backgrounds.
QPalette lightPalette();
