#include "app/SingleInstance.h"

#include "catalogue/CatalogueFile.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray raiseRequest = "raise\n";
const QByteArray raiseAnswer = "raised\n";
constexpr int answerTimeoutMs = 5000;
// The running copy may have taken the lock and not be listening yet.
constexpr int connectRetryMs = 2000;
constexpr int connectPauseMs = 50;

// A folder of this user's alone: not a link, owned by the user, closed to group and others.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

QString serverPath(const QString& preferencesFolder, const QString& socketFolder)
{
    if (socketFolder.isEmpty()) {
        return {};
    }
    const QString folder = QDir(preferencesFolder).canonicalPath();
    const QByteArray key = QByteArray::number(::getuid()) + '\n' + QFile::encodeName(folder);
    return QDir(socketFolder)
        .filePath(
            QStringLiteral("quirebook-") +
            QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24)));
}
} // namespace

QString privateRuntimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) {
        return QFile::decodeName(runtime);
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache)) {
        return {};
    }
    const QByteArray own = QFile::encodeName(QDir(cache).filePath(QStringLiteral("quirebook-runtime")));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    struct stat info;
    // A folder of ours made with a wider mode (by hand, say) is closed again; anything else is not used.
    if (::lstat(own.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
        (info.st_mode & 077) != 0) {
        ::chmod(own.constData(), 0700);
    }
    return isPrivateFolder(own) ? QFile::decodeName(own) : QString();
}

SingleInstance::SingleInstance(const QString& preferencesFolder, QObject* parent)
    : SingleInstance(preferencesFolder, privateRuntimeFolder(), parent)
{
}

SingleInstance::SingleInstance(const QString& preferencesFolder, const QString& socketFolder, QObject* parent)
    : QObject(parent), m_serverName(serverPath(preferencesFolder, socketFolder))
{
}

SingleInstance::Start SingleInstance::claim(CatalogueFile& catalogue)
{
    switch (catalogue.lock()) {
    case CatalogueFile::Lock::Taken:
        listen();
        return Start::First;
    case CatalogueFile::Lock::HeldByAnother:
        return askRunningCopy(connectRetryMs) ? Start::Forwarded : Start::Unanswered;
    case CatalogueFile::Lock::Failed:
        break;
    }
    // A copy that started before the folder turned read-only may still be running there.
    return askRunningCopy(0) ? Start::Forwarded : Start::Unlocked;
}

bool SingleInstance::askRunningCopy(int connectForMs) const
{
    if (m_serverName.isEmpty()) {
        return false;
    }
    QLocalSocket socket;
    const QDeadlineTimer deadline(connectForMs);
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(answerTimeoutMs)) {
            break;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        socket.abort();
        QThread::msleep(connectPauseMs);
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
    if (m_serverName.isEmpty()) {
        return;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock says no other copy of ours listens here, so a socket left by a crash is taken over.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            answer(socket);
        }
    });
}

void SingleInstance::answer(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The folder keeps others out; a process of another user that got in all the same is not answered.
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) !=
            0 ||
        peer.uid != ::getuid()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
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
