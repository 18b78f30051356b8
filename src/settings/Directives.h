#pragma once

#include <QList>
#include <QString>

// One directive line of the settings file: "#" name, one blank, value.
struct directiveClass
{
    QString name; // lower case
    QString text; // everything after the first blank, unchanged
    bool operator==(const directiveClass&) const = default;
};

// Appends the directives of the file's leading block to directives; false when the file does not open.
bool ReadDirectives(const QString& path, QList<directiveClass>& directives);
// The same reading rules on text already in memory.
void readDirectiveLines(const QString& text, QList<directiveClass>& directives);
