#pragma once

#include <QObject>
#include <QPoint>

class QMenu;
class QTextEdit;
class SpellChecker;
class SpellHighlighter;

// The text area's context menu with spelling help: over a misspelt word it starts with up to five
// replacements and "Add to Dictionary", then the usual editing items.
class SpellContextMenu : public QObject
{
    Q_OBJECT
public:
    SpellContextMenu(QTextEdit* textArea, SpellChecker& checker, SpellHighlighter& highlighter);

    // The menu for a click at position (in the text area's viewport); the caller owns it.
    QMenu* buildMenu(const QPoint& position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextEdit* m_textArea;
    // Held apart: events reach the filter while the text area is being destroyed, when it can no longer be
    // asked.
    QObject* m_viewport;
    SpellChecker& m_checker;
    SpellHighlighter& m_highlighter;
};
