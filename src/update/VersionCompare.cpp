#include "update/VersionCompare.h"

#include "text/LeadingNumber.h"

#include <QList>

double versionFieldValue(QStringView field)
{
    return leadingNumber(field, {.anyWhiteSpace = true, .exponent = true}).value_or(0);
}

bool versionIsCurrent(const QString& version, int major, int minor, int bug)
{
    const QList<QStringView> fields = QStringView(version).split(QLatin1Char('.'));
    const int expected[] = {major, minor, bug};
    for (int i = 0; i < 3; ++i) {
        const double value = i < fields.size() ? versionFieldValue(fields[i]) : 0.0;
        if (value != expected[i]) {
            return false;
        }
    }
    return true;
}
