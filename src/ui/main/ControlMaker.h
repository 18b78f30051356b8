#pragma once

#include <QHash>
#include <QList>
#include <QString>

class ClickArea;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// A label keeps its design width unless its caption would not fit in its font; then it grows to the right.
int fittingWidth(const QLabel* label, int designWidth);

// Makes the main window's controls at their design places: each named, placed, and remembered with its
// design top and whether it keeps its distance to the bottom edge.
struct ControlMaker
{
    QWidget* content;
    QHash<QWidget*, int>& designTop;
    QList<QWidget*>& bottomLocked;

    void place(QWidget* w, const char* name, int left, int top, int width, int height, bool bottom);
    QLabel* label(const char* name, const QString& text, int left, int top, int width, int height,
                  bool bottom, Qt::Alignment align);
    QLineEdit* field(const char* name, const QString& accessible, int left, int top, int width, bool bottom);
    QPushButton* button(const char* name, const QString& caption, int left, int top, int width);
    ClickArea* clickArea(const char* name, const QString& column, int left, int width);
};
