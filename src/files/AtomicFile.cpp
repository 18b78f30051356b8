#include "files/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Hidden, and named after the process, so that no user would give a file this name and a later start can
// tell whether the save that made it is still going on.
QString temporaryPrefix(const QString& fileName)
{
    return u'.' + fileName + QStringLiteral(".saving-");
}

QByteArray randomSuffix()
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(6, 'x');
    for (char& c : suffix) {
        c = letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
    }
    return suffix;
}

QString resolvedTarget(const QString& path)
{
    QFileInfo info(path);
    // A link is written through, as an editor does, so that it still points at the catalogue afterwards.
    for (int depth = 0; info.isSymLink() && depth < 32; ++depth) {
        info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}
} // namespace

AtomicFile::AtomicFile(const QString& path) : m_path(path) {}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::fail(int error)
{
    m_error = systemError(error);
    return false;
}

bool AtomicFile::open()
{
    cancel();
    const QFileInfo target(resolvedTarget(m_path));
    m_target = QFile::encodeName(target.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
        return true;
    }
    const int unnamedError = errno;
    if (unnamedError != EOPNOTSUPP && unnamedError != EISDIR && unnamedError != EINVAL) {
        return fail(unnamedError);
    }
    const QString prefix = target.absolutePath() + u'/' + temporaryPrefix(target.fileName()) +
                           QString::number(::getpid()) + u'-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = QFile::encodeName(prefix) + randomSuffix();
        m_fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporary = name;
            return true;
        }
        if (errno != EEXIST) {
            return fail(errno);
        }
    }
    return fail(EEXIST);
}

bool AtomicFile::write(const char* data, qsizetype size)
{
    if (m_fd < 0) {
        return fail(EBADF);
    }
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            cancel();
            return fail(error);
        }
        data += n;
        size -= n;
        m_written += n;
    }
    // The disk starts on what is written while the rest is still being made, so that the flush on commit
    // has little left to wait for.
    if (m_written - m_writebackFrom >= writebackStep) {
        ::sync_file_range(m_fd, m_writebackFrom, m_written - m_writebackFrom, SYNC_FILE_RANGE_WRITE);
        m_writebackFrom = m_written;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (m_fd < 0) {
        return fail(EBADF);
    }
    struct stat old;
    if (::stat(m_target.constData(), &old) == 0) {
        // Only a privileged process may give the file to its owner; for anyone else it is theirs already.
        if (::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
            errno = 0;
        }
        ::fchmod(m_fd, old.st_mode & 07777);
    }
    if (::fsync(m_fd) != 0) {
        const int error = errno;
        cancel();
        return fail(error);
    }
    if (m_temporary.isEmpty()) {
        // The unnamed file gets a hidden name of its own first: a link cannot replace an existing file.
        const QFileInfo target(QFile::decodeName(m_target));
        const QString prefix = target.absolutePath() + u'/' + temporaryPrefix(target.fileName()) +
                               QString::number(::getpid()) + u'-';
        const QByteArray fdPath = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < 100 && m_temporary.isEmpty(); ++attempt) {
            const QByteArray name = QFile::encodeName(prefix) + randomSuffix();
            if (::linkat(AT_FDCWD, fdPath.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                m_temporary = name;
            } else if (errno != EEXIST) {
                const int error = errno;
                cancel();
                return fail(error);
            }
        }
        if (m_temporary.isEmpty()) {
            cancel();
            return fail(EEXIST);
        }
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        cancel();
        return fail(error);
    }
    if (::rename(m_temporary.constData(), m_target.constData()) != 0) {
        const int error = errno;
        cancel();
        return fail(error);
    }
    m_temporary.clear();
    return true;
}

void AtomicFile::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
}

int removeAbandonedSaveFiles(const QString& path)
{
    const QFileInfo target(resolvedTarget(path));
    const QString prefix = temporaryPrefix(target.fileName());
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(prefix) + QStringLiteral("([0-9]+)-[A-Za-z0-9]{6}")));
    int removed = 0;
    const QDir folder = target.absoluteDir();
    const QFileInfoList entries =
        folder.entryInfoList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch()) {
            continue;
        }
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == ::getpid()) {
            continue;
        }
        // Another user's process answers EPERM: it runs, and its file is left alone.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH &&
            QFile::remove(entry.absoluteFilePath())) {
            ++removed;
        }
    }
    return removed;
}
