#pragma once

#include "print/PrintOp.h"

#include <QFont>
#include <QFontMetricsF>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class StyledTextPrinter;

// Performs report operations on a painter over a paged device, in points from the top-left corner of
// the printable area.
class PrintPlayer
{
public:
    // Scales painter so that one unit is one point; text keeps its size in points all the same.
    PrintPlayer(QPainter& painter, QPagedPaintDevice& device, const StyledTextPrinter* styledText = nullptr);

    void play(const PrintOps& ops);

private:
    void applyFont();
    void drawText(const PrintOp& op);

    QPainter& m_painter;
    QPagedPaintDevice& m_device;
    const StyledTextPrinter* m_styledText;
    QFont m_baseFont;
    QFontMetricsF m_metrics; // of the current font on the device
    double m_size;
    bool m_bold;
};

// Plays ops on printer; nothing when the printer cannot be painted on.
void playOnPrinter(QPrinter& printer, const PrintOps& ops, const StyledTextPrinter* styledText = nullptr);
