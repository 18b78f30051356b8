#include "ui/menus/MenuBars.h"

#include "ui/menus/CommandNames.h"
#include "ui/menus/MenuCommands.h"
#include "ui/menus/MenuEnabling.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <initializer_list>

namespace {
using namespace Qt::Literals::StringLiterals;

// A caption of "-" makes a separator.
struct Item
{
    QLatin1StringView name;
    const char* caption;
    const char* shortcut = nullptr;
    QAction::MenuRole role = QAction::NoRole;
};

struct Menu
{
    const char* name;
    const char* caption;
    std::initializer_list<Item> items;
};

// "Ctrl" is the command key on a Mac: Qt maps it there.
constexpr std::initializer_list<Item> editItems = {
    {CommandName::EditUndo, "&Undo", "Ctrl+Z"},
    {"UntitledMenu1"_L1, "-"},
    {CommandName::EditCut, "Cu&t", "Ctrl+X"},
    {CommandName::EditCopy, "&Copy", "Ctrl+C"},
    {CommandName::EditPaste, "&Paste", "Ctrl+V"},
    {CommandName::EditClear, "&Delete"},
    {"UntitledMenu0"_L1, "-"},
    {CommandName::EditSelectAll, "Select &All", "Ctrl+A"},
};

void addItem(QMenu* menu, const Item& item)
{
    const QString name = item.name;
    QAction* action = nullptr;
    if (QLatin1String(item.caption) == QLatin1String("-")) {
        action = menu->addSeparator();
    } else {
        action = menu->addAction(QString::fromUtf8(item.caption));
        if (item.shortcut) {
            action->setShortcut(QKeySequence(QLatin1String(item.shortcut)));
        }
        // NoRole as well keeps Qt from moving items into a Mac application menu by their text.
        action->setMenuRole(item.role);
        QObject::connect(action, &QAction::triggered, action, [name] { chooseMenuItem(name); });
    }
    action->setObjectName(name);
}

QMenuBar* buildBar(QWidget* window, const char* barName, std::initializer_list<Menu> menus)
{
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QLatin1String(barName));
    for (const Menu& m : menus) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QLatin1String(m.name));
        for (const Item& item : m.items) {
            addItem(menu, item);
        }
    }
    watchMenuBar(bar);
    return bar;
}

} // namespace

QMenuBar* buildMenuBar1(QWidget* window)
{
    return buildBar(window, "MenuBar1",
                    {
                        {"FileMenu",
                         "&File",
                         {
                             {CommandName::FileOpen, "Open", "Ctrl+O"},
                             {CommandName::FileSaveAs, "Save As...", "Ctrl+Shift+S"},
                             {"UntitledSeparator"_L1, "-"},
                             {CommandName::FilePrintSelectedBooks, "Print Selected Books", "Ctrl+Shift+P"},
                             {CommandName::FilePrintListofBooks, "Print List of Books"},
                             {"UntitledItem3"_L1, "-"},
                             {CommandName::FilePrintHelp, "Print Help", "Ctrl+P"},
                             {"UntitledItem1"_L1, "-"},
                             {CommandName::FileQuit, "&Quit", "Ctrl+Q", QAction::QuitRole},
                         }},
                        {"EditMenu", "&Edit", editItems},
                        {"CheckforUpdateMenu",
                         "Check for Update",
                         {
                             {CommandName::CheckforUpdateCheckNow, "Check Now", nullptr,
                              QAction::ApplicationSpecificRole},
                         }},
                        {"HelpMenu",
                         "Help ",
                         {
                             {CommandName::HelpShowHelp, "Show Help"},
                             {CommandName::HelpAboutBox, "About...", nullptr, QAction::AboutRole},
                         }},
                    });
}

QMenuBar* buildMenuBar2(QWidget* window)
{
    return buildBar(window, "MenuBar2",
                    {
                        {"FileMenu", "&File", {{CommandName::FilePrintHelp, "Print Help", "Ctrl+P"}}},
                        {"EditMenu", "&Edit", editItems},
                    });
}

QAction* menuItem(const QMenuBar* bar, const QString& name)
{
    return bar ? bar->findChild<QAction*>(name) : nullptr;
}
