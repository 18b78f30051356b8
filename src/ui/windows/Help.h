#pragma once

#include "ui/menus/CommandTable.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class QPushButton;
class QTextEdit;
class SpellChecker;
class SpellHighlighter;

// The help window: the user guide in an editable styled text area. Its text is never saved; every new
// window starts again from the stored text. Its menu bar is set by whoever creates the menus.
class Help : public QMainWindow, public CommandTarget
{
    Q_OBJECT
public:
    explicit Help(QWidget* parent = nullptr);
    ~Help() override;

    // Where new help windows look for spelling dictionaries; empty (the start) means the system's folders.
    static void setDictionaryFolders(const QStringList& folders);
    // The user's own words, kept in the preferences folder.
    static QString personalWordListPath();

    const CommandTable& commands() const override { return m_commands; }
    QTextEdit* textArea() const { return m_textArea; }

    // Sets the stored text and applies its style runs; the caret ends at the start, nothing selected.
    void TextArea1_Open();
    // Shows the text area's selection start and length in a message box.
    void PushButton1_Action();
    bool _FilePrintHelp_Action();

    const SpellChecker& spellChecker() const { return *m_spellChecker; }
    SpellHighlighter* spellHighlighter() const { return m_spellHighlighter; }

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextEdit* m_textArea;
    QPushButton* m_pushButton1;
    CommandTable m_commands;
    std::unique_ptr<SpellChecker> m_spellChecker;
    SpellHighlighter* m_spellHighlighter = nullptr;
    // Keeps the whole window, frame included, on its screen wherever it was first put.
    void keepOnScreen();
    QElapsedTimer m_shownFor;
};
