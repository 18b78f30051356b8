#pragma once

#include <QString>

class QWidget;

// The Edit menu's items act on the focused text control through Qt's own editing.
bool isEditCommand(const QString& name);

// Whether `focus` (a QLineEdit, QTextEdit or QPlainTextEdit) can carry out the Edit item `name` now.
bool editCommandAvailable(const QString& name, const QWidget* focus);

// Carries out the Edit item on `focus`; false (and nothing done) when it cannot.
bool runEditCommand(const QString& name, QWidget* focus);
