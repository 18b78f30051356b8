#include "catalogue/FileType.h"

QString FileType::dialogFilter() const
{
    QStringList patterns;
    for (const QString& extension : extensions) {
        patterns << QLatin1Char('*') + extension;
    }
    return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

FileType makeTextFileType()
{
    return FileType{
        QStringLiteral("Text"), {QStringLiteral(".txt")}, QStringLiteral("TEXT"), QStringLiteral("????")};
}
