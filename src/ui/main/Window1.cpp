#include "ui/main/Window1.h"

#include "catalogue/BookModel.h"
#include "platform/Platform.h"
#include "settings/SettingsLeftovers.h"
#include "settings/WindowPosition.h"
#include "state/ModuleState.h"
#include "ui/main/BookTableView.h"
#include "ui/main/ClickArea.h"
#include "ui/main/ControlMaker.h"
#include "ui/main/LightPalette.h"
#include "ui/main/TableLook.h"
#include "ui/menus/CommandNames.h"
#include "ui/menus/MenuBars.h"
#include "ui/windows/Fonts.h"
#include "ui/windows/SingleWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

namespace {
std::function<void()>& quitRequest()
{
    static std::function<void()> quit = [] { QCoreApplication::quit(); };
    return quit;
}
} // namespace

Window1* mainWindow()
{
    return obtainWindow<Window1>();
}

void Window1::setQuitRequest(std::function<void()> quit)
{
    quitRequest() = std::move(quit);
}

Window1::Window1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(QStringLiteral("Quirebook"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setPalette(lightPalette());
    m_model = new BookModel(this);
    setMenuBar(buildMenuBar1(this));
    buildControls();
    connectControls();
    setTabOrder();
    registerCommands();
    Event_Open();
}

Window1::~Window1() = default;

void Window1::buildControls()
{
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("ContentArea"));
    m_content->setMinimumSize(700, 243);
    m_content->setMaximumSize(32000, 32000);
    setMaximumSize(32000, 32000);
    m_content->installEventFilter(this);
    setCentralWidget(m_content);

    ControlMaker make{m_content, m_designTop, m_bottomLocked};
    m_lb1 = new BookTableView(m_content);
    make.place(m_lb1, "LB1", 20, 29, 660, 322, false);
    showCatalogue(*m_lb1, *m_model, &moduleState().search);

    m_label1 = make.label("Label1", QStringLiteral("Title"), 135, 6, 30, 20, false, Qt::AlignHCenter);
    m_titleC = make.clickArea("TitleC", QStringLiteral("Title"), 135, 35);
    m_label2 = make.label("Label2", QStringLiteral("Author(s)"), 380, 6, 65, 20, false, Qt::AlignHCenter);
    m_authorC = make.clickArea("AuthorC", QStringLiteral("Author(s)"), 378, 65);
    m_label3 = make.label("Label3", QStringLiteral("Medium"), 571, 6, 55, 20, false, Qt::AlignHCenter);
    m_mediumC = make.clickArea("MediumC", QStringLiteral("Medium"), 570, 55);
    make.label("Label4", QStringLiteral("Title:"), 21, 371, 39, 20, true, Qt::AlignLeft);
    m_myTitle = make.field("MyTitle", QStringLiteral("Title"), 65, 369, 280, true);
    make.label("Label5", QStringLiteral("Author(s):"), 20, 400, 70, 20, true, Qt::AlignLeft);
    m_myAuthors = make.field("MyAuthors", QStringLiteral("Author(s)"), 96, 399, 249, true);
    make.label("Label6", QStringLiteral("Medium:"), 20, 429, 60, 20, true, Qt::AlignLeft);
    m_myMedium = make.field("MyMedium", QStringLiteral("Medium"), 87, 428, 124, true);
    m_addRow = make.button("AddRow", QStringLiteral("Add Book"), 16, 458, 110);
    m_deleteRow = make.button("DeleteRow", QStringLiteral("Remove Book"), 140, 458, 110);
    m_searchString = make.field("SearchString", QStringLiteral("Search String"), 400, 393, 280, true);
    make.label("Label7", QStringLiteral("Search String"), 400, 369, 96, 20, true, Qt::AlignHCenter);
    m_myFind = make.button("MyFind", QStringLiteral("Find"), 400, 426, 110);
    m_noBooks = make.field("NoBooks", QStringLiteral("# Books"), 266, 458, 79, true);
    m_noBooks->setReadOnly(true);
    m_noBooks->setFont(boldFont(m_noBooks));
    m_noBooks->setAlignment(Qt::AlignCenter);
    make.label("Label8", QStringLiteral("# Books"), 266, 435, 79, 20, true, Qt::AlignHCenter);
    m_makeScreenshot = make.button("MakeScreenshot", QStringLiteral("Screenshot"), 570, 426, 110);
    m_label9 = make.label("Label9", QStringLiteral("\u2714"), 660, 6, 10, 20, false, Qt::AlignHCenter);
    m_readC = make.clickArea("ReadC", QStringLiteral("Read"), 655, 20);
    QLabel* label10 = make.label("Label10", QStringLiteral("Click on Column Titles to Sort."), 400, 458, 280,
                                 20, true, Qt::AlignHCenter);
    setLabelColour(label10, QColor(255, 0, 0));
    m_myGist = new QCheckBox(QStringLiteral("Gist"), m_content);
    m_myGist->setFont(boldFont(m_myGist));
    make.place(m_myGist, "MyGist", 629, 369, 56, 20, true);
    m_label11 = make.label("Label11", QStringLiteral("Gist"), 447, 6, 30, 20, false, Qt::AlignHCenter);
    m_label11->hide();

    // The click areas lie over their labels.
    for (ClickArea* c : {m_titleC, m_authorC, m_mediumC, m_readC}) {
        c->raise();
    }
    for (QPushButton* b : {m_addRow, m_deleteRow, m_myFind}) {
        b->setEnabled(false);
        b->setDefault(false);
    }
    m_defaults = DefaultButtons({m_addRow, m_deleteRow, m_myFind});
}

void Window1::connectControls()
{
    connect(m_lb1, &BookTableView::cellPressed, this, &Window1::LB1_CellClick);
    connect(m_lb1, &BookTableView::cellReleased, this, [this](int row) { m_model->syncReadKey(row); });
    connect(m_myTitle, &QLineEdit::textChanged, this, &Window1::MyTitle_TextChange);
    connect(m_myAuthors, &QLineEdit::textChanged, this, [this] { entryTextChange(m_myAuthors); });
    connect(m_myMedium, &QLineEdit::textChanged, this, [this] { entryTextChange(m_myMedium); });
    connect(m_searchString, &QLineEdit::textChanged, this, &Window1::SearchString_TextChange);
    connect(m_addRow, &QPushButton::clicked, this, &Window1::AddRow_Action);
    connect(m_deleteRow, &QPushButton::clicked, this, &Window1::DeleteRow_Action);
    connect(m_myFind, &QPushButton::clicked, this, &Window1::MyFind_Action);
    connect(m_makeScreenshot, &QPushButton::clicked, this, &Window1::MakeScreenshot_Action);
    // Every change of the box, also an assistive tool's toggle, which changes it without a click.
    connect(m_myGist, &QCheckBox::toggled, this, &Window1::MyGist_Action);
    connect(m_titleC, &ClickArea::released, this, [this] { headingClicked(SortHeading::Title); });
    connect(m_authorC, &ClickArea::released, this, [this] { headingClicked(SortHeading::Author); });
    connect(m_mediumC, &ClickArea::released, this, [this] { headingClicked(SortHeading::Medium); });
    connect(m_readC, &ClickArea::released, this, [this] { headingClicked(SortHeading::Read); });
}

void Window1::setTabOrder()
{
    const QList<QWidget*> order{m_lb1,     m_myTitle,        m_myAuthors,    m_myMedium,
                                m_addRow,  m_deleteRow,      m_searchString, m_myFind,
                                m_noBooks, m_makeScreenshot, m_myGist};
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget::setTabOrder(order.at(i), order.at(i + 1));
    }
}

namespace {
// The main window's menu handlers, in the order its table holds them.
const struct
{
    QLatin1StringView name;
    bool (Window1::*handler)();
} window1Commands[] = {
    {CommandName::CheckforUpdateCheckNow, &Window1::_CheckforUpdateCheckNow_Action},
    {CommandName::FilePrintHelp, &Window1::_FilePrintHelp_Action},
    {CommandName::HelpAboutBox, &Window1::_HelpAboutBox_Action},
    {CommandName::HelpShowHelp, &Window1::_HelpShowHelp_Action},
    {CommandName::FileSaveAs, &Window1::_FileSaveAs_Action},
    {CommandName::FileOpen, &Window1::_FileOpen_Action},
    {CommandName::FilePrintSelectedBooks, &Window1::_FilePrintSelectedBooks_Action},
};
} // namespace

void Window1::registerCommands()
{
    for (const auto& command : window1Commands) {
        m_commands.add(command.name, [this, handler = command.handler] { return (this->*handler)(); });
    }
}

QStringList Window1::commandNames()
{
    QStringList names;
    for (const auto& command : window1Commands) {
        names << command.name;
    }
    return names;
}

int Window1::menuBarHeight() const
{
    QWidget* bar = menuWidget();
    if (!bar || bar->isHidden()) {
        return 0;
    }
    if (auto* menu = qobject_cast<QMenuBar*>(bar); menu && menu->isNativeMenuBar()) {
        return 0;
    }
    return bar->sizeHint().height();
}

QRect Window1::contentGeometry() const
{
    const QRect frame = geometry();
    const int top = frame.top() + menuBarHeight();
    return {frame.left(), top, frame.width(), frame.height() - menuBarHeight()};
}

void Window1::setContentGeometry(const QRect& rect)
{
    const int bar = menuBarHeight();
    setGeometry(rect.left(), rect.top() - bar, rect.width(), rect.height() + bar);
}

void Window1::Event_Open()
{
    ModuleState& state = moduleState();
    removeSettingsLeftovers(settingsPath());
    WindowPosition stored = LoadWindowPosition(settingsPath(), state.directives);
    // All four 0: the file held no Window1Position directive, and the values stay 0.
    const bool nothingStored = stored == WindowPosition{};
    // A window that could not be reached on any screen would stay lost at every start.
    if (!nothingStored && !titleBarOnScreen(stored, menuBarHeight(), platform().screenGeometries())) {
        stored = defaultWindowPosition;
    }
    state.windowTop = stored.top;
    state.windowLeft = stored.left;
    state.windowWidth = stored.width;
    state.windowHeight = stored.height;

    const int available = platform().availableGeometry().height();
    int top = state.windowTop;
    int height = state.windowHeight;
    if (qint64(available) < qint64(state.windowTop) + state.windowHeight) {
        top = 40;
        height = available - 10;
    }
    QRect content(state.windowLeft, top, state.windowWidth, height);
    if (nothingStored) {
        // No size: the window takes its minimum size, with its title bar at the top left of the screen.
        content.moveTopLeft(contentTopLeftOnScreen(platform().availableGeometry(), menuBarHeight()));
    }
    setContentGeometry(content);
    layoutContent();
    LayoutHeadings();
    LoadList();
    m_myTitle->setFocus();
}

bool Window1::eventFilter(QObject* watched, QEvent* event)
{
    // Live resizing: Qt delivers a resize of the content area for every step of a drag.
    if (watched == m_content && event->type() == QEvent::Resize) {
        layoutContent();
        LayoutHeadings();
    }
    return QMainWindow::eventFilter(watched, event);
}

void Window1::layoutContent()
{
    const int grow = m_content->height() - designHeight;
    for (QWidget* w : std::as_const(m_bottomLocked)) {
        w->move(w->x(), m_designTop.value(w) + grow);
    }
    m_lb1->resize(m_content->width() - 40, m_content->height() - 176);
}

void Window1::LayoutHeadings()
{
    const double w = m_lb1->width();
    const double r = w / 660.0;
    auto setHeading = [](QLabel* label, QWidget* area, int left, int designWidth) {
        const int width = fittingWidth(label, designWidth);
        label->setGeometry(left, label->y(), width, label->height());
        if (area) {
            area->setGeometry(left, area->y(), width, area->height());
        }
    };
    setHeading(m_label1, m_titleC, 22, 30);
    setHeading(m_label2, m_authorC, static_cast<int>(w * 0.4 + 20 - 3 * r), 65);
    setHeading(m_label3, m_mediumC, static_cast<int>(w * 0.8 + 20 - 6 * r), 55);
    setHeading(m_label9, m_readC, static_cast<int>(w * 0.96 + 20 - 4 * r), 10);
    setHeading(m_label11, nullptr, static_cast<int>(w * 0.4 + 20 - 4 * r), 30);
}

void Window1::closeEvent(QCloseEvent* event)
{
    const QRect content = contentGeometry();
    SaveWindowPosition(settingsPath(), {content.top(), content.left(), content.width(), content.height()});
    // Text still in a cell editor belongs to the catalogue.
    m_lb1->commitOpenEditor();
    // A failed save loses nothing when the file still holds the rows as they are, or when the list could not
    // be read and nothing has been put into the empty table since.
    const bool nothingToLose =
        reloadKeepsRows() || (!catalogueFile().writeBlockedReason().isEmpty() && m_model->rowCount() == 0);
    QString reason;
    if (!writeCatalogue(&reason) && !nothingToLose) {
        // Offer to keep the window so that the catalogue can still be exported elsewhere.
        if (!platform().quitAfterFailedSave(this, saveFailureText(reason) + QLatin1Char(' ') +
                                                      tr("Quit anyway, losing the changes?"))) {
            event->ignore();
            return;
        }
    }
    event->accept();
    quitRequest()();
}

void Window1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_defaults.press();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
