#include "QuirebookIcon.h"

#include <QDirIterator>

QIcon quirebookIcon()
{
    QIcon icon;
    QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("quirebook.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        icon.addFile(it.next());
    }
    return icon;
}
