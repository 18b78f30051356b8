#pragma once

#include <QString>

// The text a cell keeps through a save: an unpaired surrogate (from broken UTF-16) has no UTF-8 form and
// is written as U+FFFD.
inline QString savable(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            out[i] = QChar::ReplacementCharacter;
        }
    }
    return out;
}
