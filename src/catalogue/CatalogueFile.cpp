#include "catalogue/CatalogueFile.h"

#include "files/AtomicFile.h"

#include <QFileInfo>
#include <QLockFile>

CatalogueFile::CatalogueFile(const QString& listPath, const QString& lockPath)
    : m_path(listPath), m_lockPath(lockPath)
{
}

CatalogueFile::~CatalogueFile() = default;
CatalogueFile::CatalogueFile(CatalogueFile&&) noexcept = default;
CatalogueFile& CatalogueFile::operator=(CatalogueFile&&) noexcept = default;

BookListRead CatalogueFile::load()
{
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

bool CatalogueFile::save(const std::vector<Book>& books, QString* error)
{
    if (!m_blocked.isEmpty()) {
        if (error) {
            *error = m_blocked;
        }
        return false;
    }
    return writeBookListFile(m_path, books, error);
}

bool CatalogueFile::keepPreviousList(const std::vector<Book>& books, QString* error)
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
