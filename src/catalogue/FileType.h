#pragma once

#include <QString>
#include <QStringList>

// A file type offered as the filter of a save dialog.
struct FileType
{
    QString name;
    QStringList extensions;
    // The four-letter type and creator codes that file types carry on systems that keep them; nothing
    // on this one reads them.
    QString typeCode;
    QString creatorCode;

    // The filter as a file dialog takes it: "Text (*.txt)".
    QString dialogFilter() const;
};

FileType makeTextFileType();
