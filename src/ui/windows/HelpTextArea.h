#pragma once

#include <QTextEdit>

// The help window's text area. A paste of nothing (Ctrl+V or a middle click while the clipboard or the
// selection is empty) leaves the text as it is: Qt 6.4's own text edit crashes on it.
class HelpTextArea : public QTextEdit
{
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};
