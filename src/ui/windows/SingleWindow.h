#pragma once

#include <QPointer>
#include <QWidget>

// Each window class has at most one open window, reached by its class.
template <typename W>
QPointer<W>& singleWindowSlot()
{
    static QPointer<W> slot;
    return slot;
}

// The open window of class W, or nullptr.
template <typename W>
W* openWindow()
{
    return singleWindowSlot<W>().data();
}

// The open window of class W, created (deleted again when closed) and shown when there is none.
template <typename W>
W* obtainWindow()
{
    QPointer<W>& slot = singleWindowSlot<W>();
    if (!slot) {
        slot = new W();
        slot->setAttribute(Qt::WA_DeleteOnClose);
        slot->show();
    }
    return slot.data();
}

// Shows the window of class W and brings it to the front.
template <typename W>
W* showWindow()
{
    W* w = obtainWindow<W>();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// Closes the window of class W when one is open; nothing otherwise.
template <typename W>
void closeWindow()
{
    if (W* w = openWindow<W>()) {
        w->close();
    }
}
