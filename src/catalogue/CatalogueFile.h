#pragma once

#include "catalogue/BookListFile.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QLockFile;

// The catalogue on disk: the list file, what its load found, every save, the copy kept before an import
// replaces the catalogue, and the lock that keeps one running copy per preferences folder. A list that
// exists but could not be read is never written over while the program runs.
class CatalogueFile
{
public:
    CatalogueFile(const QString& listPath, const QString& lockPath);
    ~CatalogueFile();
    CatalogueFile(CatalogueFile&&) noexcept;
    CatalogueFile& operator=(CatalogueFile&&) noexcept;

    const QString& path() const { return m_path; }
    // "<list file>~": the list as it was before the last import replaced it.
    QString previousListPath() const { return m_path + u'~'; }

    BookListRead load();
    // Why the list may not be written (it could not be read, or is not text); empty when it may.
    const QString& writeBlockedReason() const { return m_blocked; }
    bool save(const BookTable& books, QString* error);
    // True when the file is still the one the last save wrote, nothing has been loaded since, and reading it
    // back gives exactly the rows that were saved: a reload may then keep those rows.
    bool holdsLastSave() const;
    // Keeps books, the catalogue about to be replaced, as the previous list; nothing to keep when there is no
    // list file yet or it is not ours to write.
    bool keepPreviousList(const BookTable& books, QString* error);

    // False when another process holds the lock.
    bool lock();
    bool isLocked() const;

private:
    QString m_path;
    QString m_lockPath;
    QString m_blocked;
    bool m_cleaned = false;
    // The file as the last save left it (device, inode, size, change time), kept only when it reads back
    // as the rows saved.
    struct Written
    {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = -1;
        long long changed = 0;
        bool operator==(const Written&) const = default;
    };
    std::optional<Written> m_lastSave;
    std::unique_ptr<QLockFile> m_lock;
};
