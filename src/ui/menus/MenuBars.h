#pragma once

#include <QString>

class QAction;
class QMenuBar;
class QWidget;

// The main window's bar: File, Edit, Check for Update and Help menus with every command.
// The bar is a child of `window`; hand it to QMainWindow::setMenuBar.
QMenuBar* buildMenuBar1(QWidget* window);

// The help window's bar: File (Print Help) and Edit.
QMenuBar* buildMenuBar2(QWidget* window);

// The item of `bar` named `name` (separators included), or nullptr.
QAction* menuItem(const QMenuBar* bar, const QString& name);
