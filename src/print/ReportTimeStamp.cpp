#include "print/ReportTimeStamp.h"

QString reportTimeStamp(const QDateTime& now, const QLocale& locale)
{
    return locale.toString(now.time(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(now.date(), QLocale::ShortFormat);
}
