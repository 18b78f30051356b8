#pragma once

#include "print/HelpPageLayout.h"

#include <QImage>
#include <QList>
#include <memory>

class QPainter;
class QTextDocument;

// A copy of a styled text laid out in one column of a fixed width, measured in points, so that its
// lines can be dealt out onto pages and drawn a block at a time.
class StyledTextPrinter
{
public:
    StyledTextPrinter(const QTextDocument& source, double columnWidth);
    ~StyledTextPrinter();
    StyledTextPrinter(const StyledTextPrinter&) = delete;
    StyledTextPrinter& operator=(const StyledTextPrinter&) = delete;

    QList<TextLine> lines() const;
    // Draws the lines between the document heights from and to with their top-left corner at (x, y).
    void drawBlock(QPainter& painter, double x, double y, double from, double to) const;

private:
    QImage m_pointDevice; // 72 dots per inch: one layout unit is one point
    std::unique_ptr<QTextDocument> m_document;
    double m_columnWidth;
};
