#include "ui/menus/MenuEnabling.h"

#include "ui/menus/CommandNames.h"
#include "ui/menus/EditTarget.h"
#include "ui/menus/MenuBars.h"
#include "ui/menus/MenuCommands.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Held as objects: a bar being destroyed is no QMenuBar any more, and may not be taken for one.
QList<QPointer<QObject>>& watchedBars()
{
    static QList<QPointer<QObject>> bars;
    return bars;
}

QList<QMenuBar*> liveBars()
{
    QList<QPointer<QObject>>& bars = watchedBars();
    bars.removeAll(QPointer<QObject>());
    QList<QMenuBar*> out;
    for (const QPointer<QObject>& bar : bars) {
        // A bar that is being destroyed, its menus with it, is a plain QWidget by now: a window that
        // its destruction activates must not reach its menus.
        if (auto* live = qobject_cast<QMenuBar*>(bar.data())) {
            out << live;
        }
    }
    return out;
}

void refreshBar(const QMenuBar& bar)
{
    const QList<QAction*> titles = bar.actions();
    for (const QAction* title : titles) {
        const QMenu* menu = title->menu();
        if (!menu) {
            continue;
        }
        const QList<QAction*> items = menu->actions();
        for (QAction* item : items) {
            if (!item->isSeparator()) {
                item->setEnabled(menuItemAvailable(item->objectName()));
            }
        }
    }
}

// A disabled item's shortcut does not fire, so the state is renewed when a key is about to be
// matched against shortcuts and whenever the frontmost window or the focus changes.
class MenuRefresher : public QObject
{
public:
    explicit MenuRefresher(QObject* parent) : QObject(parent)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [] { refreshMenuItems(); });
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [] { refreshMenuItems(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::ShortcutOverride) {
            refreshMenuItems();
        } else if ((type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) &&
                   watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            refreshMenuItems();
        }
        return false;
    }
};

void ensureRefresher()
{
    static QPointer<MenuRefresher> refresher;
    if (!refresher && qApp) {
        refresher = new MenuRefresher(qApp);
    }
}

} // namespace

void refreshMenuItems()
{
    const QList<QMenuBar*> bars = liveBars();
    for (const QMenuBar* bar : bars) {
        refreshBar(*bar);
    }
    Event_EnableMenuItems();
}

void Event_EnableMenuItems()
{
    const QList<QMenuBar*> bars = liveBars();
    for (const QMenuBar* bar : bars) {
        if (bar->objectName() != QLatin1String("MenuBar1")) {
            continue;
        }
        for (const QLatin1StringView name : {CommandName::HelpShowHelp, CommandName::HelpAboutBox}) {
            if (QAction* item = menuItem(bar, name)) {
                item->setEnabled(true);
            }
        }
    }
}

void watchMenuBar(QMenuBar* bar)
{
    keepEditTargetAcrossMenuBar();
    ensureRefresher();
    watchedBars() << QPointer<QObject>(bar);
    const QList<QAction*> titles = bar->actions();
    for (const QAction* title : titles) {
        if (QMenu* menu = title->menu()) {
            QObject::connect(menu, &QMenu::aboutToShow, menu, [] { refreshMenuItems(); });
        }
    }
    refreshMenuItems();
}
