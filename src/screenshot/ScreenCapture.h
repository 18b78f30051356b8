#pragma once

#include <QImage>
#include <QString>

// A picture of exactly width x height device pixels whose top-left pixel shows the global screen point
// (left, top), at the density of the screen there; parts on no screen stay transparent. A null image
// when width or height is not above 0.
QImage ScreenshotRectMBS(int left, int top, int width, int height);
// Writes image to file as a JPEG of quality 0 to 100; true when the whole file was written.
bool SaveAsJPEGMBS(const QString& file, const QImage& image, int quality);
