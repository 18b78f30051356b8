#include "ui/windows/SpellContextMenu.h"

#include "platform/Platform.h"
#include "spelling/SpellChecker.h"
#include "spelling/WordRanges.h"
#include "ui/windows/SpellHighlighter.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {
constexpr int mostSuggestions = 5;
}

SpellContextMenu::SpellContextMenu(QTextEdit* textArea, SpellChecker& checker, SpellHighlighter& highlighter)
    : QObject(textArea), m_textArea(textArea), m_viewport(textArea->viewport()), m_checker(checker),
      m_highlighter(highlighter)
{
    m_viewport->installEventFilter(this);
}

QMenu* SpellContextMenu::buildMenu(const QPoint& position)
{
    QMenu* menu = m_textArea->createStandardContextMenu(position);
    const QTextCursor at = m_textArea->cursorForPosition(position);
    const QTextBlock block = at.block();
    const WordRange range = checkableWordAt(block.text(), at.positionInBlock());
    const QString word = block.text().mid(range.start, range.length);
    if (range.length == 0 || m_checker.isCorrect(word)) {
        return menu;
    }

    QAction* first = menu->actions().value(0);
    const int wordStart = block.position() + static_cast<int>(range.start);
    const int wordEnd = wordStart + static_cast<int>(range.length);
    const QStringList suggestions = m_checker.suggestions(word, mostSuggestions);
    for (const QString& suggestion : suggestions) {
        auto* replace = new QAction(suggestion, menu);
        replace->setObjectName(QStringLiteral("SpellSuggestion"));
        connect(replace, &QAction::triggered, m_textArea, [this, wordStart, wordEnd, suggestion] {
            QTextCursor cursor(m_textArea->document());
            cursor.setPosition(wordStart);
            cursor.setPosition(wordEnd, QTextCursor::KeepAnchor);
            cursor.insertText(suggestion);
        });
        menu->insertAction(first, replace);
    }
    auto* add = new QAction(tr("Add to Dictionary"), menu);
    add->setObjectName(QStringLiteral("SpellAddToDictionary"));
    connect(add, &QAction::triggered, m_textArea, [this, word] {
        QString error;
        if (!m_checker.addToPersonalList(word, &error) && !error.isEmpty()) {
            platform().message(
                m_textArea->window(),
                tr("\"%1\" is accepted until Quirebook quits, but it could not be kept in the word "
                   "list \"%2\" (%3).")
                    .arg(word, QDir::toNativeSeparators(m_checker.personalListPath()), error));
        }
        m_highlighter.rehighlight();
    });
    menu->insertAction(first, add);
    menu->insertSeparator(first);
    return menu;
}

bool SpellContextMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && event->type() == QEvent::ContextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        QMenu* menu = buildMenu(e->pos());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
