#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QTextDocument;

// A bold run of the help text in one colour over the exact text named.
struct HelpStyleRun
{
    QString text;
    QColor colour;
};

// Where a run was found: start and length in document positions.
struct PlacedStyleRun
{
    int start = 0;
    int length = 0;
    QColor colour;
};

// The stored help text: lines separated by a carriage return.
QString helpText();
// The style runs of the help text, in the order they are applied.
QList<HelpStyleRun> helpStyleRuns();
// Reads runs from lines of "red,green,blue<TAB>text"; blank lines and lines starting with "#" are skipped.
QList<HelpStyleRun> parseHelpStyleRuns(const QString& data);

// Finds each run in text, looking after the end of the run before it; a run not found is left out.
QList<PlacedStyleRun> placeStyleRuns(const QString& text, const QList<HelpStyleRun>& runs);
// Makes each placed run bold in its colour.
void applyStyleRuns(QTextDocument& document, const QList<PlacedStyleRun>& runs);

// Number of characters (code points) in text.
int characterCount(QStringView text);
