#include "text/LeadingNumber.h"

namespace {
bool isDigit(QStringView text, qsizetype i)
{
    return i < text.size() && text[i] >= u'0' && text[i] <= u'9';
}

qsizetype skipDigits(QStringView text, qsizetype i)
{
    while (isDigit(text, i)) {
        ++i;
    }
    return i;
}

bool isSign(QStringView text, qsizetype i)
{
    return i < text.size() && (text[i] == u'+' || text[i] == u'-');
}

bool isBlank(QChar c, NumberSyntax syntax)
{
    return syntax.anyWhiteSpace ? c.isSpace() : c == u' ';
}
} // namespace

std::optional<double> leadingNumber(QStringView text, NumberSyntax syntax)
{
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start], syntax)) {
        ++start;
    }
    qsizetype i = start;
    if (isSign(text, i)) {
        ++i;
    }
    const qsizetype intStart = i;
    i = skipDigits(text, i);
    bool digits = i > intStart;
    if (i < text.size() && text[i] == u'.') {
        const qsizetype fracEnd = skipDigits(text, i + 1);
        digits = digits || fracEnd > i + 1;
        i = fracEnd;
    }
    if (!digits) {
        return std::nullopt;
    }
    if (syntax.exponent && i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype e = i + 1;
        if (isSign(text, e)) {
            ++e;
        }
        if (isDigit(text, e)) {
            i = skipDigits(text, e);
        }
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}
