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

// A window that was shown and then hidden has been closed, though its deletion is deferred.
inline bool closedWindow(const QWidget* w)
{
    return w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden();
}

// The open window of class W, or nullptr.
template <typename W>
W* openWindow()
{
    W* w = singleWindowSlot<W>().data();
    return w && !closedWindow(w) ? w : nullptr;
}

// The one window of class W: the open one, or else a new one (deleted again when closed) that is not
// shown yet, so that it can be placed first. Every window of a class is made here.
template <typename W>
W* windowOfClass()
{
    QPointer<W>& slot = singleWindowSlot<W>();
    if (slot && closedWindow(slot)) {
        // Closed and waiting for its deferred deletion: it is gone for everyone already.
        slot->deleteLater();
        slot = nullptr;
    }
    if (!slot) {
        slot = new W();
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    return slot.data();
}

// The open window of class W, created and shown when there is none.
template <typename W>
W* obtainWindow()
{
    W* w = windowOfClass<W>();
    if (w->isHidden()) {
        w->show();
    }
    return w;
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
