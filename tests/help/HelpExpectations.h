#pragma once

#include <QColor>
#include <QList>
#include <QString>

// What the help text must hold, written out independently of the stored files.
struct ExpectedRun
{
    QString text; // empty: the whole body line of "Data Sort:"
    int length;   // -1: whatever that body's length is
    QColor colour;
};

inline QStringList expectedHeadings()
{
    return {QStringLiteral("Introduction:"),
            QStringLiteral("Data Entry:"),
            QStringLiteral("Data Edit:"),
            QStringLiteral("Data Removal:"),
            QStringLiteral("Data Search:"),
            QStringLiteral("Data Sort:"),
            QStringLiteral("Gist:"),
            QStringLiteral("Window Resizing:"),
            QStringLiteral("Manual Import and Export of Library Data:"),
            QStringLiteral("Automatic Load and Save of Data:"),
            QStringLiteral("Print List of Books (last sorted order):"),
            QStringLiteral("Print Selected Books (last sorted order):"),
            QStringLiteral("Screenshot:"),
            QStringLiteral("Icon Credit:")};
}

inline QList<ExpectedRun> expectedRuns()
{
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);
    return {{QStringLiteral("Introduction:"), 13, blue},
            {QStringLiteral("Data Entry:"), 11, blue},
            {QStringLiteral("Data Edit:"), 10, blue},
            {QStringLiteral("Do not press the Enter/Return key as that would delete the row."), 63, red},
            {QStringLiteral("Data Removal:"), 13, blue},
            {QStringLiteral("Data Search:"), 12, blue},
            {QStringLiteral("Data Sort:"), 10, blue},
            {QString(), -1, red},
            {QStringLiteral("Gist:"), 5, blue},
            {QStringLiteral("Window Resizing:"), 16, blue},
            {QStringLiteral("Manual Import and Export of Library Data:"), 41, blue},
            {QStringLiteral("Automatic Load and Save of Data:"), 32, blue},
            {QStringLiteral("Print List of Books (last sorted order):"), 40, blue},
            {QStringLiteral("Print Selected Books (last sorted order):"), 41, blue},
            {QStringLiteral("Screenshot:"), 11, blue},
            {QStringLiteral("Icon Credit:"), 12, blue}};
}
