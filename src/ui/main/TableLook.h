#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QPalette>

// Column widths of the book table, in percent of its width: Title, Author(s), Medium, read box, read key,
// Gist.
inline const QList<int> normalColumnPercentages{40, 40, 16, 4, 0, 0};
inline const QList<int> gistColumnPercentages{40, 0, 0, 0, 0, 60};
// Background of the Title and Author(s) cells that match the search.
inline const QColor matchedCellColour(174, 255, 149);
// Their text, which must stay readable on that green under any theme.
inline const QColor matchedCellTextColour(0, 0, 0);

inline void setLabelColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}
