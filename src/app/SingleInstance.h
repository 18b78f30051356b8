#pragma once

#include <QObject>
#include <QString>

class CatalogueFile;
class QLocalServer;

// One running copy per preferences folder. The first copy takes the catalogue's lock and listens on a local
// socket named after the user and the folder; a later start finds it there, asks it to bring its main window
// forward and ends without touching any file.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Start
    {
        First,      // this copy runs: the lock is ours
        Forwarded,  // another copy runs and was asked to come forward
        Unanswered, // the lock is held, but nothing answered
    };

    SingleInstance(const QString& preferencesFolder, QObject* parent = nullptr);

    Start claim(CatalogueFile& catalogue);
    const QString& serverName() const { return m_serverName; }

signals:
    // Another start asked this copy to bring its window forward.
    void raiseRequested();

private:
    bool askRunningCopy() const;
    void listen();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};
