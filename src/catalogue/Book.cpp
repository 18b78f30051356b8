#include "catalogue/Book.h"

QString cellText(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\t' || c == u'\r' || c == u'\n') {
            break;
        }
        ++i;
    }
    if (i == n) {
        return text;
    }
    QString result = text;
    for (; i < n; ++i) {
        QChar& c = result[i];
        if (c == u'\t' || c == u'\r' || c == u'\n') {
            c = u' ';
        }
    }
    return result;
}
