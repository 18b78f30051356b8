#pragma once

#include <QString>

// "<" + name + ">".
QString startTag(const QString& name);
// "</" + name + ">".
QString endTag(const QString& name);
// The raw text between the first opening tag of name and the first closing tag after it, tags found
// ignoring letter case; the empty text when either tag is missing.
QString returnValue(const QString& source, const QString& name);
