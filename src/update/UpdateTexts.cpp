#include "update/UpdateTexts.h"

QString upgradeMessage(const QString& version, const QString& shortVersion, bool free)
{
    QString message = QStringLiteral("Version ") + version + QStringLiteral(" is now available. ") +
                      QStringLiteral("(You are using version ") + shortVersion + QStringLiteral(".) ");
    if (free) {
        message += QStringLiteral("This is a free upgrade. ");
        message += QStringLiteral("Would you like to automatically download ");
        message += QStringLiteral("this update (using your web browser)?");
    } else {
        message += QStringLiteral("This is a paid upgrade. ");
        message += QStringLiteral("Would you like to automatically download ");
        message += QStringLiteral("the trial version (using your web browser)?");
    }
    return message;
}

QString communicationErrorMessage(int code)
{
    return QStringLiteral("There was a communication error ") +
           QStringLiteral("with the website. Please try ") + QStringLiteral("again later. (Code: ") +
           QString::number(code) + QLatin1Char(')');
}
