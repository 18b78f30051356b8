#include "catalogue/CatalogueFile.h"

#include "files/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <sys/stat.h>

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
} // namespace

CatalogueFile::CatalogueFile(const QString& listPath, const QString& lockPath)
    : m_path(listPath), m_lockPath(lockPath)
{
}

CatalogueFile::~CatalogueFile() = default;
CatalogueFile::CatalogueFile(CatalogueFile&&) noexcept = default;
CatalogueFile& CatalogueFile::operator=(CatalogueFile&&) noexcept = default;

BookListRead CatalogueFile::load()
{
    m_lastSave.reset();
    if (!m_cleaned) {
        removeAbandonedSaveFiles(m_path);
        removeAbandonedSaveFiles(previousListPath());
        m_cleaned = true;
    }
    BookListRead read = readBookListFile(m_path, true);
    if (read.status == BookListRead::Unreadable) {
        m_blocked = QStringLiteral("it could not be read when Quirebook started: %1; it is not written over")
                        .arg(read.reason);
    } else if (read.status == BookListRead::NotText) {
        m_blocked = QStringLiteral("it did not hold text when Quirebook started; it is not written over");
    }
    return read;
}

bool CatalogueFile::save(const BookTable& books, QString* error)
{
    if (!m_blocked.isEmpty()) {
        if (error) {
            *error = m_blocked;
        }
        return false;
    }
    m_lastSave.reset();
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
    if (!m_blocked.isEmpty() || !QFileInfo::exists(m_path)) {
        return true;
    }
    return writeBookListFile(previousListPath(), books, error);
}

bool CatalogueFile::lock()
{
    if (isLocked()) {
        return true;
    }
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    // Stale only when the process that took it is gone, however long ago that was.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

bool CatalogueFile::isLocked() const
{
    return m_lock && m_lock->isLocked();
}
