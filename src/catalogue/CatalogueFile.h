#pragma once

#include "catalogue/BookListFile.h"

#include <QString>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QLockFile;

// The catalogue on disk: the list file, what its load found, every save, the copies kept before an import
// replaces the catalogue, and the lock that keeps one running copy per preferences folder. A list that
// exists but could not be read is never written over while the program runs, nor is anything written
// while the folder cannot be written.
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
    // The kept lists, newest first: "<list file>~", "~2" ... "~5".
    static constexpr int keptLists = 5;
    QString previousListPath(int generation) const;

    // Begins reading the list on a thread of its own, to be taken by the next load(): the window can be made
    // meanwhile. Only while the lock is held: a copy that does not run reads nothing.
    void startLoading();
    // Reads the list, or takes the read that startLoading() began.
    BookListRead load();
    // Why the list may not be written (it could not be read, or is not text); empty when it may.
    const QString& writeBlockedReason() const { return m_blocked; }
    bool save(const BookTable& books, QString* error);
    // True when the file is still the one the last save wrote, nothing has been loaded since, and reading it
    // back gives exactly the rows that were saved: a reload may then keep those rows.
    bool holdsLastSave() const;
    // Keeps books, the catalogue about to be replaced, as the previous list: the older ones move down a
    // generation and the oldest of keptLists is dropped. Nothing is kept when there is no list file yet, when
    // it is not ours to write, or when the newest kept list already holds exactly these books.
    bool keepPreviousList(const BookTable& books, QString* error);

    enum class Lock
    {
        Taken,
        HeldByAnother, // another running process holds it
        Failed,        // the lock file could not be made: lockFailure() says why
    };
    Lock lock();
    bool isLocked() const;
    // Why the lock file could not be made, as the system words it ("Read-only file system").
    const QString& lockFailure() const { return m_lockFailure; }
    // Nothing is written from now on: every save fails, giving reason.
    void refuseWrites(const QString& reason) { m_refused = reason; }

private:
    void removeAbandonedSaves();
    static BookListRead readList(const QString& path);

    QString m_path;
    QString m_lockPath;
    QString m_blocked;
    QString m_refused;
    QString m_lockFailure;
    bool m_cleaned = false;
    std::future<BookListRead> m_started;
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
