#include "ui/menus/EditTarget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

QPointer<QWidget>& focusBeforeMenuBar()
{
    static QPointer<QWidget> widget;
    return widget;
}

bool isTextControl(const QObject* o)
{
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QTextEdit*>(o) ||
           qobject_cast<const QPlainTextEdit*>(o);
}

// Keyboard navigation of a menu bar takes the focus with Qt::MenuBarFocusReason, on which a line edit
// drops its selection. The field is told of a popup instead, the reason it hears from a menu opened
// with the mouse, and is remembered as the one the Edit items are for.
class MenuBarFocusWatcher : public QObject
{
public:
    explicit MenuBarFocusWatcher(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut ||
            static_cast<QFocusEvent*>(event)->reason() != Qt::MenuBarFocusReason ||
            !watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        focusBeforeMenuBar() = widget;
        if (!isTextControl(widget)) {
            return false;
        }
        QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(widget, &popupOut);
        return true;
    }
};

} // namespace

QWidget* editTarget()
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* before = focusBeforeMenuBar();
    if (qobject_cast<QMenuBar*>(focus) && before && before->window() == focus->window()) {
        return before;
    }
    return focus;
}

void keepEditTargetAcrossMenuBar()
{
    static QPointer<MenuBarFocusWatcher> watcher;
    if (!watcher && qApp) {
        watcher = new MenuBarFocusWatcher(qApp);
    }
}
