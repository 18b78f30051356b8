#include "ui/windows/SpellHighlighter.h"

#include "spelling/SpellChecker.h"
#include "spelling/WordRanges.h"

SpellHighlighter::SpellHighlighter(QTextDocument* document, const SpellChecker& checker)
    : QSyntaxHighlighter(document), m_checker(checker)
{
}

QTextCharFormat SpellHighlighter::misspeltFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

void SpellHighlighter::highlightBlock(const QString& text)
{
    if (!m_checker.hasDictionary()) {
        return;
    }
    static const QTextCharFormat misspelt = misspeltFormat();
    const QList<WordRange> words = checkableWords(text);
    for (const WordRange& w : words) {
        if (!m_checker.isCorrect(QStringView(text).mid(w.start, w.length))) {
            setFormat(static_cast<int>(w.start), static_cast<int>(w.length), misspelt);
        }
    }
}
