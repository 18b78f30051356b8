#include "ui/windows/HelpTextArea.h"

#include <QMimeData>

void HelpTextArea::insertFromMimeData(const QMimeData* source)
{
    // Qt 6.4 reads the first of the source's formats without asking whether there is one.
    if (source && !source->formats().isEmpty()) {
        QTextEdit::insertFromMimeData(source);
    }
}
