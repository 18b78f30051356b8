#include "update/UpdateTexts.h"

#include <QTextBoundaryFinder>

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

QString shownDescription(const QString& description)
{
    if (description.size() <= shownDescriptionLimit) {
        return description;
    }
    // A character with its accents, or a pair of surrogates, is kept whole or left out whole. Only the
    // start of the text is looked at: a cluster is never longer than what follows the limit here.
    const QStringView start = QStringView(description).left(shownDescriptionLimit + 32);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, start);
    finder.setPosition(shownDescriptionLimit);
    if (!finder.isAtBoundary()) {
        finder.toPreviousBoundary();
    }
    QStringView kept = start.left(qMax<qsizetype>(0, finder.position()));
    while (!kept.isEmpty() && kept.back().isSpace()) {
        kept.chop(1);
    }
    return kept.toString() + QChar(0x2026);
}
