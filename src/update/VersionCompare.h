#pragma once

#include <QString>
#include <QStringView>

// The number a version field stands for: leading blanks skipped, then the longest decimal number at the
// start (sign, digits, fraction, exponent); 0 when there is none, so an empty field gives 0.
double versionFieldValue(QStringView field);
// True when the first three "."-separated fields of version equal major, minor and bug; missing fields
// count as 0 and fields after the third are ignored.
bool versionIsCurrent(const QString& version, int major, int minor, int bug);
