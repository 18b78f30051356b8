#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The time stamp printed on every page of a report: short time, ", ", short date.
QString reportTimeStamp(const QDateTime& now = QDateTime::currentDateTime(),
                        const QLocale& locale = QLocale::system());
