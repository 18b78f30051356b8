#include "ui/windows/Help.h"

#include "platform/Platform.h"
#include "spelling/SpellChecker.h"
#include "state/ModuleState.h"
#include "ui/menus/CommandNames.h"
#include "ui/menus/MenuBars.h"
#include "ui/windows/HelpPrint.h"
#include "ui/windows/HelpText.h"
#include "ui/windows/HelpTextArea.h"
#include "ui/windows/SpellContextMenu.h"
#include "ui/windows/SpellHighlighter.h"

#include <QDir>
#include <QLocale>
#include <QScreen>

#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QWindow>

namespace {
QStringList& dictionaryFolders()
{
    static QStringList folders;
    return folders;
}
} // namespace

void Help::setDictionaryFolders(const QStringList& folders)
{
    dictionaryFolders() = folders;
}

QString Help::personalWordListPath()
{
    return QDir(preferencesFolder()).filePath(QStringLiteral("quirebookwords.txt"));
}

Help::Help(QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Help"));
    setWindowTitle(QStringLiteral("Quirebook Help"));
    setMenuBar(buildMenuBar2(this));

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("HelpContent"));
    content->setFixedSize(440, 350);
    setCentralWidget(content);
    // The window takes the size of its content and menu bar and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    m_textArea = new HelpTextArea(content);
    m_textArea->setObjectName(QStringLiteral("TextArea1"));
    m_textArea->setGeometry(20, 20, 400, 310);
    m_textArea->setAcceptRichText(true);
    m_textArea->setReadOnly(false);
    m_textArea->setTabChangesFocus(true);
    m_textArea->setLineWrapMode(QTextEdit::WidgetWidth);
    m_textArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selection is not shown while the text area does not have the focus.
    QPalette palette = m_textArea->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, Qt::NoBrush);
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText, Qt::NoBrush);
    m_textArea->setPalette(palette);

    // A diagnostic control: it lies beyond the content's right edge, so it is never seen.
    m_pushButton1 = new QPushButton(content);
    m_pushButton1->setObjectName(QStringLiteral("PushButton1"));
    m_pushButton1->setGeometry(467, 335, 15, 15);
    connect(m_pushButton1, &QPushButton::clicked, this, &Help::PushButton1_Action);

    setTabOrder(m_textArea, m_pushButton1);
    m_textArea->setFocus();

    m_commands.add(CommandName::FilePrintHelp, [this] { return _FilePrintHelp_Action(); });

    TextArea1_Open();

    const QStringList folders =
        dictionaryFolders().isEmpty() ? systemDictionaryFolders() : dictionaryFolders();
    m_spellChecker =
        std::make_unique<SpellChecker>(QLocale::system().name(), folders, personalWordListPath());
    m_spellHighlighter = new SpellHighlighter(m_textArea->document(), *m_spellChecker);
    new SpellContextMenu(m_textArea, *m_spellChecker, *m_spellHighlighter);
}

// The highlighter and the menu hold on to the checker: they go with the text area, before it.
Help::~Help()
{
    delete m_textArea;
}

void Help::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shownFor.isValid()) {
        m_shownFor.start();
        // Left to itself a window manager may put the window partly below the screen, and tell Qt a
        // position that is not where it is: a window nobody placed starts in the middle of its screen.
        if (!testAttribute(Qt::WA_Moved) && screen()) {
            move(screen()->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        }
        keepOnScreen();
        if (QWindow* window = windowHandle()) {
            window->installEventFilter(this);
        }
    }
}

// A window manager places the new window and frames it after it is shown: its first moves and its
// first expose are checked too. Where the user drags it later is the user's choice.
void Help::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (m_shownFor.isValid() && m_shownFor.elapsed() < 1000) {
        keepOnScreen();
    }
}

bool Help::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        keepOnScreen();
    }
    return QMainWindow::eventFilter(watched, event);
}

void Help::keepOnScreen()
{
    if (!screen()) {
        return;
    }
    const QRect available = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    const int left =
        qBound(available.left(), frame.left(), qMax(available.left(), available.right() - frame.width() + 1));
    const int top =
        qBound(available.top(), frame.top(), qMax(available.top(), available.bottom() - frame.height() + 1));
    if (left != frame.left() || top != frame.top()) {
        move(left, top);
    }
}

void Help::TextArea1_Open()
{
    QTextDocument* document = m_textArea->document();
    document->setUndoRedoEnabled(false);
    const QString text = helpText();
    m_textArea->setPlainText(text);
    applyStyleRuns(*document, placeStyleRuns(text, helpStyleRuns()));
    document->setUndoRedoEnabled(true);

    m_textArea->setTextCursor(QTextCursor(document));
    m_textArea->verticalScrollBar()->setValue(0);
}

void Help::PushButton1_Action()
{
    const QTextCursor cursor = m_textArea->textCursor();
    const QString plain = m_textArea->document()->toPlainText();
    const int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    const QString message =
        QStringLiteral("Start: ") + QString::number(characterCount(QStringView(plain).left(start))) +
        QStringLiteral(" Length: ") + QString::number(characterCount(QStringView(plain).mid(start, length)));
    platform().message(this, message);
}

bool Help::_FilePrintHelp_Action()
{
    PrintHelpText();
    return true;
}
