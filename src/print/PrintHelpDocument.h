#pragma once

#include "print/HelpPageLayout.h"

#include <QString>

class QPrinter;
class QTextDocument;

// The printable width and height, in points, of a fresh default page setup in portrait orientation.
HelpPageGeometry defaultHelpPageGeometry();

// Prints document in one column on as many pages as it needs, with a page number and the time stamp
// at the foot of every page.
void printHelpDocument(QPrinter& printer, const QTextDocument& document, const HelpPageGeometry& geometry,
                       const QString& timeStamp);
