#pragma once

#include <QSyntaxHighlighter>

class SpellChecker;

// Underlines misspelt words in the platform's spell-check style, red. It only adds formats to the
// layout: the document's text and its character formats stay as they are.
class SpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    SpellHighlighter(QTextDocument* document, const SpellChecker& checker);

    static QTextCharFormat misspeltFormat();

protected:
    void highlightBlock(const QString& text) override;

private:
    const SpellChecker& m_checker;
};
