#pragma once

class QMenuBar;

// Brings every item of every live bar up to date: an item is enabled exactly when choosing it
// would do something; then the application's Event_EnableMenuItems runs. This happens by
// itself before a menu opens, before a shortcut is looked up, and when focus or the frontmost
// window changes.
void refreshMenuItems();

// The application's enabling step: Show Help and About... of MenuBar1 stay enabled whichever
// window is frontmost.
void Event_EnableMenuItems();

// Keeps `bar` up to date from now on (the bar builders call this).
void watchMenuBar(QMenuBar* bar);
