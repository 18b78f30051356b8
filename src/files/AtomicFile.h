#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Replaces a file whole, through QSaveFile: the new content is complete on disk before it takes the file's
// place, and until then the old content stays whole. The new file keeps the old one's permissions, and its
// owner where the process may set it (the superuser's saves of another user's file).
class AtomicFile
{
public:
    enum class Links
    {
        // A link at the name is written through to its target (a list kept in a synced folder).
        Follow,
        // A link at the name is not ours: it is replaced by the file, and its target is never touched.
        Replace,
    };

    explicit AtomicFile(const QString& path, Links links = Links::Follow);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open();
    bool write(const char* data, qsizetype size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Makes the written content the file's; false, with the old file untouched, when that fails.
    bool commit();
    // Drops what was written; the old file stays as it was.
    void cancel();

    // The cause of the last failure, as the system words it ("No space left on device").
    QString errorString() const { return m_error; }

private:
    bool fail(const QString& error);
    void putBackLink();

    QSaveFile m_file;
    Links m_links;
    QByteArray m_removedLink; // where the link that Replace took away pointed, until the file is committed
    static constexpr qint64 writebackStep = 8 << 20;
    qint64 m_written = 0;
    qint64 m_writebackFrom = 0;
    QString m_error;
};

// Removes the hidden ".NAME.saving-PID-XXXXXX" files that saves of path made by earlier versions left
// behind in processes that no longer run (a kill half-way through a save). Files of any other name, and those
// of a process still running, are never touched. Returns how many were removed.
int removeAbandonedSaveFiles(const QString& path);
