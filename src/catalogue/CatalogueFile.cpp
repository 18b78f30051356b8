#include "catalogue/CatalogueFile.h"

#include "catalogue/ListLineCodec.h"
#include "files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
template <typename Written>
std::optional<Written> fileNow(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return Written{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                   static_cast<long long>(info.st_size),
                   static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec};
}
bool isRegularFile(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the file at path (not a link) holds exactly the lines that books would be written as; read and
// compared a run of rows at a time.
bool fileHoldsBooks(const QString& path, const BookTable& books)
{
    QFile file(path);
    if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    constexpr size_t rowsPerRun = 4096;
    QByteArray lines;
    for (size_t from = 0; from < books.size(); from += rowsPerRun) {
        lines.clear();
        for (size_t i = from; i < std::min(books.size(), from + rowsPerRun); ++i) {
            appendBookLine(lines, books.view(i));
        }
        if (file.read(lines.size()) != lines) {
            return false;
        }
    }
    return file.atEnd();
}

// Gives the pages that the heap holds free back to the system once they are many. The heap keeps what a
// large table's work frees for later use: after a sort, the first added row moves the rows to a larger
// array and frees the old one (32 MB at a million books), so that the program stayed that much larger for
// good, and the save's buffers came on top of it. A few megabytes are left alone: giving them back costs
// more, in the walk and in asking for the pages again, than they are worth.
void giveBackFreeHeap()
{
#if defined(__GLIBC__)
    constexpr size_t worthGivingBack = size_t(16) << 20;
    if (mallinfo2().fordblks >= worthGivingBack) {
        malloc_trim(0);
    }
#endif
}

// Why nothing can be written in folder, as the system words it: a small file of ours is made there and
// removed again.
QString writeFailureIn(const QString& folder)
{
    const QByteArray probe =
        QFile::encodeName(QDir(folder).filePath(QStringLiteral(".quirebook-probe-%1").arg(::getpid())));
    const int fd = ::open(probe.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    int error = 0;
    if (::write(fd, "x", 1) != 1 || ::fsync(fd) != 0) {
        error = errno;
    }
    ::close(fd);
    ::unlink(probe.constData());
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                      : QStringLiteral("the lock file could not be made");
}
} // namespace

CatalogueFile::CatalogueFile(const QString& listPath, const QString& lockPath)
    : m_path(listPath), m_lockPath(lockPath)
{
}

CatalogueFile::~CatalogueFile() = default;
CatalogueFile::CatalogueFile(CatalogueFile&&) noexcept = default;
CatalogueFile& CatalogueFile::operator=(CatalogueFile&&) noexcept = default;

void CatalogueFile::removeAbandonedSaves()
{
    if (!m_cleaned) {
        removeAbandonedSaveFiles(m_path);
        removeAbandonedSaveFiles(previousListPath());
        m_cleaned = true;
    }
}

BookListRead CatalogueFile::readList(const QString& path)
{
    BookListRead read = readBookListFile(path, true);
    // The read's blocks of file text were freed on as many threads as it used: on many, they lie free in
    // many heaps (20 MB at a million books on fifteen threads).
    giveBackFreeHeap();
    return read;
}

void CatalogueFile::startLoading()
{
    if (m_started.valid() || !isLocked()) {
        return;
    }
    removeAbandonedSaves();
    try {
        m_started = std::async(std::launch::async, &CatalogueFile::readList, m_path);
    } catch (const std::system_error&) {
        // No thread to be had: load() reads the list itself.
    }
}

BookListRead CatalogueFile::load()
{
    m_lastSave.reset();
    removeAbandonedSaves();
    BookListRead read = m_started.valid() ? m_started.get() : readList(m_path);
    if (read.status == BookListRead::Unreadable) {
        m_blocked = QStringLiteral("it could not be read when Quirebook started: %1; it is not written over")
                        .arg(read.reason);
    } else if (read.status == BookListRead::NotText) {
        m_blocked = QStringLiteral("it did not hold text when Quirebook started; it is not written over");
    }
    return read;
}

QString CatalogueFile::previousListPath(int generation) const
{
    return generation <= 1 ? previousListPath() : previousListPath() + QString::number(generation);
}

bool CatalogueFile::save(const BookTable& books, QString* error)
{
    if (!m_refused.isEmpty() || !m_blocked.isEmpty()) {
        if (error) {
            *error = m_refused.isEmpty() ? m_blocked : m_refused;
        }
        return false;
    }
    m_lastSave.reset();
    giveBackFreeHeap();
    bool readsBack = false;
    if (!writeBookListFile(m_path, books, error, &readsBack)) {
        return false;
    }
    if (readsBack) {
        m_lastSave = fileNow<Written>(m_path);
    }
    return true;
}

bool CatalogueFile::holdsLastSave() const
{
    return m_lastSave && fileNow<Written>(m_path) == m_lastSave;
}

bool CatalogueFile::keepPreviousList(const BookTable& books, QString* error)
{
    if (!m_refused.isEmpty() || !m_blocked.isEmpty() || !QFileInfo::exists(m_path) ||
        fileHoldsBooks(previousListPath(), books)) {
        return true;
    }
    // Only our own kept lists move down; a link at one of the names is replaced by the file that comes
    // there, and what it points at is never touched.
    for (int generation = keptLists - 1; generation >= 1; --generation) {
        const QString from = previousListPath(generation);
        if (isRegularFile(from) &&
            ::rename(QFile::encodeName(from).constData(),
                     QFile::encodeName(previousListPath(generation + 1)).constData()) != 0) {
            if (error) {
                *error = QString::fromLocal8Bit(std::strerror(errno));
            }
            return false;
        }
    }
    return writeBookListFile(previousListPath(), books, error, nullptr, AtomicFile::Links::Replace);
}

CatalogueFile::Lock CatalogueFile::lock()
{
    if (isLocked()) {
        return Lock::Taken;
    }
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    // Stale only when the process that took it is gone, however long ago that was.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Lock::Taken;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        return Lock::HeldByAnother;
    }
    // A read-only or full folder, or one the user may not write: QLockFile does not say which.
    m_lockFailure = writeFailureIn(QFileInfo(m_lockPath).absolutePath());
    return Lock::Failed;
}

bool CatalogueFile::isLocked() const
{
    return m_lock && m_lock->isLocked();
}
