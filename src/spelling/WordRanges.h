#pragma once

#include <QList>
#include <QStringView>

// A word of a text: start and length in UTF-16 positions.
struct WordRange
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// The words of text that a spelling dictionary can judge: runs of letters (with the apostrophes and
// hyphens inside them) by the Unicode word rules, leaving out anything with a digit in it.
QList<WordRange> checkableWords(QStringView text);

// The checkable word that contains position, or touches it from the left; empty length when none.
WordRange checkableWordAt(QStringView text, qsizetype position);
