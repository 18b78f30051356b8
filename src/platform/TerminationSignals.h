#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGHUP into terminationRequested() on the thread that made this object, so that
// ending the program by a signal closes it as File / Quit does and the catalogue is saved. The handler
// itself only writes one byte to a socket pair; everything else runs in the event loop. One instance at a
// time; destroying it puts back the handlers that were there before and passes them a signal that
// came since and was not yet read.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the handlers could not be installed (another instance exists, or no socket pair).
    bool isActive() const { return m_notifier != nullptr; }

    // Holds SIGTERM and SIGHUP back on this thread, and on the threads it starts from now on, until the
    // next instance is made here: one that comes before the application can catch it then reaches the
    // handlers, instead of ending the process at once.
    static void holdUntilCaught();

signals:
    void terminationRequested();

private:
    void install();
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
