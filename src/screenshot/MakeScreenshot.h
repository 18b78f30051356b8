#pragma once

#include <QString>

class QWidget;

// The picture folder "Quirebook" on the Desktop (not made here).
QString screenshotFolder();
// The first "Quirebook n.jpg" in folder that names no file or folder yet.
QString nextScreenshotPath(const QString& folder);

// Saves a picture of the book table as the screen shows it: the area of lb1, which stands at 20, 29 in
// contentArea (the widget whose top-left is the main window's content-area corner), into the next free
// file of the Desktop's "Quirebook" folder, then plays the shutter sound and tells the user. A failed
// write ends silently. Returns the written file, empty when nothing was written.
QString MakeScreenshot(QWidget* contentArea, QWidget* lb1);
