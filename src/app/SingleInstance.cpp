#include "app/SingleInstance.h"

#include "catalogue/CatalogueFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
const QByteArray raiseRequest = "raise\n";
const QByteArray raiseAnswer = "raised\n";
constexpr int answerTimeoutMs = 3000;
} // namespace

SingleInstance::SingleInstance(const QString& preferencesFolder, QObject* parent) : QObject(parent)
{
    const QString folder = QDir(preferencesFolder).canonicalPath();
    const QByteArray key = QByteArray::number(::getuid()) + '\n' + QFile::encodeName(folder);
    m_serverName =
        QStringLiteral("quirebook-") +
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

SingleInstance::Start SingleInstance::claim(CatalogueFile& catalogue)
{
    if (catalogue.lock()) {
        listen();
        return Start::First;
    }
    return askRunningCopy() ? Start::Forwarded : Start::Unanswered;
}

bool SingleInstance::askRunningCopy() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(answerTimeoutMs)) {
        return false;
    }
    socket.write(raiseRequest);
    if (!socket.waitForBytesWritten(answerTimeoutMs)) {
        return false;
    }
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() < 64 && socket.waitForReadyRead(answerTimeoutMs)) {
        answer += socket.readAll();
    }
    return answer == raiseAnswer;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Only this user's processes may ask; the lock says no other copy of ours is listening, so a socket
    // left by a crash is taken over.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() > 64) {
                    socket->abort();
                    return;
                }
                if (!socket->canReadLine()) {
                    return;
                }
                if (socket->readLine() == raiseRequest) {
                    emit raiseRequested();
                    socket->write(raiseAnswer);
                }
                socket->disconnectFromServer();
            });
        }
    });
}
