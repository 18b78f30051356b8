#pragma once

#include <QObject>
#include <QString>

class CatalogueFile;
class QLocalServer;

// One running copy per preferences folder. The first copy takes the catalogue's lock, then listens on a
// local socket named after the folder, in a folder that only the user can reach; a later start finds the lock
// held, asks the running copy through the socket to bring its main window forward and ends without reading
// or writing any file. Only processes of the same user are answered.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Start
    {
        First,      // this copy runs: the lock is ours
        Forwarded,  // another copy runs and was asked to come forward
        Unanswered, // the lock is held by a running process, but nothing answered
        Unlocked,   // the lock file could not be made (a read-only or full folder): nothing may be written
    };

    explicit SingleInstance(const QString& preferencesFolder, QObject* parent = nullptr);
    // With the socket in socketFolder rather than the user's runtime folder.
    SingleInstance(const QString& preferencesFolder, const QString& socketFolder, QObject* parent = nullptr);

    Start claim(CatalogueFile& catalogue);
    // The socket's path; empty when no folder of the user's own could be had for it.
    const QString& serverName() const { return m_serverName; }

signals:
    // Another start of the same user asked this copy to bring its window forward.
    void raiseRequested();

private:
    bool askRunningCopy(int connectForMs) const;
    void listen();
    void answer(class QLocalSocket* socket);

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

// Where the socket lies: $XDG_RUNTIME_DIR when it is the user's own and closed to everyone else, else a
// folder of the user's own with mode 0700 in the user's cache folder; empty when neither can be had.
QString privateRuntimeFolder();
