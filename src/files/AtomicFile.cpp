#include "files/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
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

// The hidden, process-named temporary files of earlier versions' saves.
QString temporaryPrefix(const QString& fileName)
{
    return u'.' + fileName + QStringLiteral(".saving-");
}

QString resolvedTarget(const QString& path)
{
    QFileInfo info(path);
    // A save through a link left its leftovers beside the target.
    for (int depth = 0; info.isSymLink() && depth < 32; ++depth) {
        info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}
} // namespace

AtomicFile::AtomicFile(const QString& path, Links links) : m_file(path), m_links(links) {}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::fail(const QString& error)
{
    m_error = error;
    return false;
}

bool AtomicFile::open()
{
    cancel();
    m_written = 0;
    m_writebackFrom = 0;
    const QByteArray name = QFile::encodeName(m_file.fileName());
    struct stat info;
    if (m_links == Links::Replace && ::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // QSaveFile writes through a link; this one is taken away first, and put back if the save fails.
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(name.constData(), target.data(), target.size());
        if (length < 0 || ::unlink(name.constData()) != 0) {
            return fail(systemError(errno));
        }
        target.truncate(length);
        m_removedLink = target;
    }
    // Unbuffered: a write that fails on a full disk must fail here. QSaveFile's commit does not see a failure
    // of the flush of its own buffer, and would put an incomplete file in the old one's place.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString error = m_file.errorString();
        putBackLink();
        return fail(error);
    }
    return true;
}

bool AtomicFile::write(const char* data, qsizetype size)
{
    if (!m_file.isOpen()) {
        return fail(systemError(EBADF));
    }
    if (m_file.write(data, size) != size) {
        const QString error = m_file.errorString();
        cancel();
        return fail(error);
    }
    // The disk starts on what is written while the rest is still being made, so that the flush on commit
    // has little left to wait for; on a large list that shortens the save.
    m_written += size;
    if (m_written - m_writebackFrom >= writebackStep) {
        ::sync_file_range(m_file.handle(), m_writebackFrom, m_written - m_writebackFrom,
                          SYNC_FILE_RANGE_WRITE);
        m_writebackFrom = m_written;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (!m_file.isOpen()) {
        return fail(systemError(EBADF));
    }
    if (m_file.error() != QFileDevice::NoError) {
        const QString error = m_file.errorString();
        cancel();
        return fail(error);
    }
    struct stat old;
    if (::stat(QFile::encodeName(m_file.fileName()).constData(), &old) == 0) {
        // QSaveFile makes a read-only file writable for its owner, and the superuser's new file would be the
        // superuser's: both are set back to the old file's. An owner that cannot be given (an unmapped id in
        // a user namespace) does not stop the save.
        if (::geteuid() == 0) {
            [[maybe_unused]] const int owned = ::fchown(m_file.handle(), old.st_uid, old.st_gid);
        }
        if (::fchmod(m_file.handle(), old.st_mode & 07777) != 0) {
            const QString error = systemError(errno);
            cancel();
            return fail(error);
        }
    }
    if (!m_file.commit()) {
        const QString error = m_file.errorString();
        putBackLink();
        return fail(error);
    }
    m_removedLink.clear();
    return true;
}

void AtomicFile::cancel()
{
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit(); // a cancelled commit removes the temporary file
    }
    putBackLink();
}

void AtomicFile::putBackLink()
{
    const QByteArray name = QFile::encodeName(m_file.fileName());
    struct stat info;
    if (!m_removedLink.isEmpty() && ::lstat(name.constData(), &info) != 0 && errno == ENOENT) {
        ::symlink(m_removedLink.constData(), name.constData());
    }
    m_removedLink.clear();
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
