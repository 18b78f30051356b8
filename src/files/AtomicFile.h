#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file whole. The new content goes to a temporary file in the same folder, which takes the file's
// place in one rename once it is complete on disk: until then the old content stays whole. The new file keeps
// the old one's permissions (and its owner where the process may set it). A link is followed to its target.
class AtomicFile
{
public:
    explicit AtomicFile(const QString& path);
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
    bool fail(int error);

    QString m_path;
    QByteArray m_target;
    QByteArray m_temporary; // empty while the temporary file has no name
    int m_fd = -1;
    static constexpr qint64 writebackStep = 8 << 20;
    qint64 m_written = 0;
    qint64 m_writebackFrom = 0;
    QString m_error;
};

// Removes the temporary files that saves of path left behind in processes that no longer run (a kill or a
// crash half-way through a save, where the file system has no unnamed temporary files). Files of any other
// name, and those of a process still running, are never touched. Returns how many were removed.
int removeAbandonedSaveFiles(const QString& path);
