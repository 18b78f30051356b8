#include "ui/windows/Help.h"

#include "platform/Platform.h"
#include "ui/menus/CommandNames.h"
#include "ui/menus/MenuBars.h"
#include "ui/windows/HelpPrint.h"
#include "ui/windows/HelpText.h"

#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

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

    m_textArea = new QTextEdit(content);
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
