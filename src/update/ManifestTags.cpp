#include "update/ManifestTags.h"

QString startTag(const QString& name)
{
    return QLatin1Char('<') + name + QLatin1Char('>');
}

QString endTag(const QString& name)
{
    return QStringLiteral("</") + name + QLatin1Char('>');
}

QString returnValue(const QString& source, const QString& name)
{
    const QString open = startTag(name);
    const QString close = endTag(name);
    // Positions count from 1; 0 means "not found".
    const qsizetype p = source.indexOf(open, 0, Qt::CaseInsensitive) + 1;
    if (p == 0) {
        return {};
    }
    const qsizetype s = p + open.size();
    const qsizetype q = source.indexOf(close, s - 1, Qt::CaseInsensitive) + 1;
    if (q == 0) {
        return {};
    }
    return source.mid(s - 1, q - s);
}
