#pragma once

class QWidget;

// The widget the Edit items act on: the focused one, or, while a menu bar opened from the keyboard
// holds the focus, the one that had it before.
QWidget* editTarget();

// From now on a text field that gives the focus to a menu bar keeps its selection, as it does when a
// menu is opened with the mouse (the bar builders call this).
void keepEditTargetAcrossMenuBar();
