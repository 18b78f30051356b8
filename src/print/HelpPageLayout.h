#pragma once

#include "print/PrintOp.h"

// Page geometry of the printed help, from the printable width and height of a default page setup.
struct HelpPageGeometry
{
    double printableWidth = 0;
    double printableHeight = 0;

    double W() const { return printableWidth - 36; }
    double H() const { return printableHeight - 24; }
    double columnWidth() const { return W() - 36; }
    double blockHeight() const { return H() - 60; }
};

// One laid-out line of the styled text: its top and height in document coordinates (points).
struct TextLine
{
    double top = 0;
    double height = 0;
};

// The drawing operations of the printed help: on each page as many whole lines as fit into the
// block height, drawn at (36, 36), then "page n" and the time stamp; the last page's foot stands 16
// points lower. A page is only begun while lines remain, so no page is ever empty. A line taller than
// the block still gets a page of its own, so printing always comes to an end.
PrintOps layoutHelpPages(const QList<TextLine>& lines, const HelpPageGeometry& geometry,
                         const QString& timeStamp);
