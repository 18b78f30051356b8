#include "update/VersionCompare.h"

#include <QChar>
#include <QList>

namespace {
bool isDigit(QStringView text, qsizetype i)
{
    return i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
}

qsizetype skipDigits(QStringView text, qsizetype i)
{
    while (isDigit(text, i)) {
        ++i;
    }
    return i;
}

bool isSign(QStringView text, qsizetype i)
{
    return i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'));
}
} // namespace

double versionFieldValue(QStringView field)
{
    qsizetype start = 0;
    while (start < field.size() && field[start].isSpace()) {
        ++start;
    }
    qsizetype i = start;
    if (isSign(field, i)) {
        ++i;
    }
    const qsizetype intStart = i;
    i = skipDigits(field, i);
    bool digits = i > intStart;
    if (i < field.size() && field[i] == QLatin1Char('.')) {
        const qsizetype fracEnd = skipDigits(field, i + 1);
        digits = digits || fracEnd > i + 1;
        i = fracEnd;
    }
    if (!digits) {
        return 0;
    }
    if (i < field.size() && (field[i] == QLatin1Char('e') || field[i] == QLatin1Char('E'))) {
        qsizetype e = i + 1;
        if (isSign(field, e)) {
            ++e;
        }
        if (isDigit(field, e)) {
            i = skipDigits(field, e);
        }
    }
    bool ok = false;
    const double value = field.mid(start, i - start).toString().toDouble(&ok);
    return ok ? value : 0;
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
