#include "update/Manifest.h"

#include "update/ManifestTags.h"

#include <QList>
#include <QStringDecoder>

Manifest readManifest(const QString& content)
{
    Manifest m;
    m.version = returnValue(content, QStringLiteral("CurrentVersion"));
    m.description = returnValue(content, QStringLiteral("Description"));
    m.free =
        returnValue(content, QStringLiteral("Free")).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
    return m;
}

QString decodeManifest(const QByteArray& body, const QByteArray& contentType)
{
    QByteArray charset;
    const QList<QByteArray> parameters = contentType.split(';');
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray parameter = parameters.at(i).trimmed();
        if (parameter.left(8).compare("charset=", Qt::CaseInsensitive) == 0) {
            charset = parameter.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"')) {
                charset = charset.mid(1, charset.size() - 2);
            }
        }
    }
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.constData());
    if (!decoder.isValid()) {
        decoder = QStringDecoder(QStringDecoder::Utf8);
    }
    return decoder.decode(body);
}
