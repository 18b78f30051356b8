#include "ui/menus/EditCommands.h"

#include "ui/menus/CommandNames.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

enum class Edit
{
    None,
    Undo,
    Cut,
    Copy,
    Paste,
    Clear,
    SelectAll
};

Edit editOf(const QString& name)
{
    static const struct
    {
        QLatin1StringView name;
        Edit edit;
    } names[] = {{CommandName::EditUndo, Edit::Undo},   {CommandName::EditCut, Edit::Cut},
                 {CommandName::EditCopy, Edit::Copy},   {CommandName::EditPaste, Edit::Paste},
                 {CommandName::EditClear, Edit::Clear}, {CommandName::EditSelectAll, Edit::SelectAll}};
    for (const auto& n : names) {
        if (name == n.name) {
            return n.edit;
        }
    }
    return Edit::None;
}

bool clipboardHasText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && !clipboard->text().isEmpty();
}

bool lineEditCan(Edit edit, const QLineEdit& e)
{
    // Qt's own line edit never copies out of a password field.
    const bool visible = e.echoMode() == QLineEdit::Normal;
    switch (edit) {
    case Edit::Undo:
        return e.isUndoAvailable() && !e.isReadOnly();
    case Edit::Cut:
        return e.hasSelectedText() && !e.isReadOnly() && visible;
    case Edit::Copy:
        return e.hasSelectedText() && visible;
    case Edit::Paste:
        return !e.isReadOnly() && clipboardHasText();
    case Edit::Clear:
        return e.hasSelectedText() && !e.isReadOnly();
    case Edit::SelectAll:
        return !e.text().isEmpty();
    case Edit::None:
        break;
    }
    return false;
}

void clearSelection(QLineEdit& e)
{
    e.del();
}

template <typename T>
void clearSelection(T& e)
{
    e.textCursor().removeSelectedText();
}

// A line edit and both text edits share the names of these calls.
template <typename T>
void editDo(Edit edit, T& e)
{
    switch (edit) {
    case Edit::Undo:
        e.undo();
        break;
    case Edit::Cut:
        e.cut();
        break;
    case Edit::Copy:
        e.copy();
        break;
    case Edit::Paste:
        e.paste();
        break;
    case Edit::Clear:
        clearSelection(e);
        break;
    case Edit::SelectAll:
        e.selectAll();
        break;
    case Edit::None:
        break;
    }
}

// QTextEdit and QPlainTextEdit share these calls but no base class that has them.
template <typename T>
bool textEditCan(Edit edit, const T& e)
{
    const bool selection = e.textCursor().hasSelection();
    switch (edit) {
    case Edit::Undo:
        return e.document()->isUndoAvailable() && !e.isReadOnly();
    case Edit::Cut:
        return selection && !e.isReadOnly();
    case Edit::Copy:
        return selection;
    case Edit::Paste:
        return e.canPaste();
    case Edit::Clear:
        return selection && !e.isReadOnly();
    case Edit::SelectAll:
        return !e.document()->isEmpty();
    case Edit::None:
        break;
    }
    return false;
}

} // namespace

bool isEditCommand(const QString& name)
{
    return editOf(name) != Edit::None;
}

bool editCommandAvailable(const QString& name, const QWidget* focus)
{
    const Edit edit = editOf(name);
    if (edit == Edit::None || !focus) {
        return false;
    }
    if (const auto* e = qobject_cast<const QLineEdit*>(focus)) {
        return lineEditCan(edit, *e);
    }
    if (const auto* e = qobject_cast<const QTextEdit*>(focus)) {
        return textEditCan(edit, *e);
    }
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(focus)) {
        return textEditCan(edit, *e);
    }
    return false;
}

bool runEditCommand(const QString& name, QWidget* focus)
{
    if (!editCommandAvailable(name, focus)) {
        return false;
    }
    const Edit edit = editOf(name);
    if (auto* e = qobject_cast<QLineEdit*>(focus)) {
        editDo(edit, *e);
    } else if (auto* e = qobject_cast<QTextEdit*>(focus)) {
        editDo(edit, *e);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(focus)) {
        editDo(edit, *e);
    }
    return true;
}
