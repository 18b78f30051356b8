#pragma once

#include <QByteArray>
#include <QString>

// The three values the update check reads from the manifest.
struct Manifest
{
    QString version;
    QString description;
    bool free = false;
};

Manifest readManifest(const QString& content);

// The manifest body as text, decoded by the charset that the Content-Type header value declares,
// UTF-8 when it declares none or one that is not known.
QString decodeManifest(const QByteArray& body, const QByteArray& contentType);
