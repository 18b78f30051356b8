#include "spelling/WordRanges.h"

#include <QTextBoundaryFinder>

namespace {
bool isCheckable(QStringView word)
{
    bool letter = false;
    for (const QChar c : word) {
        if (c.isDigit()) {
            return false;
        }
        letter = letter || c.isLetter() || c.isHighSurrogate();
    }
    return letter;
}
} // namespace

QList<WordRange> checkableWords(QStringView text)
{
    QList<WordRange> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text.data(), static_cast<int>(text.size()));
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end >= 0; end = finder.toNextBoundary()) {
        const QStringView piece = text.mid(start, end - start);
        if (isCheckable(piece)) {
            words.append({start, end - start});
        }
        start = end;
    }
    return words;
}

WordRange checkableWordAt(QStringView text, qsizetype position)
{
    const QList<WordRange> words = checkableWords(text);
    for (const WordRange& w : words) {
        if (position >= w.start && position <= w.start + w.length) {
            return w;
        }
    }
    return {};
}
