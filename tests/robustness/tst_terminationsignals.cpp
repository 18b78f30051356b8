// SIGTERM and SIGHUP become terminationRequested() in the event loop, never inside the handler.

#include "platform/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

volatile std::sig_atomic_t g_ownHandlerRan = 0;
extern "C" void ownHandler(int)
{
    g_ownHandlerRan = 1;
}

// Puts a handler of the test's own in place for as long as it lives.
class OwnHandler
{
public:
    explicit OwnHandler(int signo) : m_signo(signo)
    {
        struct sigaction action = {};
        action.sa_handler = ownHandler;
        sigemptyset(&action.sa_mask);
        sigaction(m_signo, &action, &m_saved);
        g_ownHandlerRan = 0;
    }
    ~OwnHandler() { sigaction(m_signo, &m_saved, nullptr); }
    OwnHandler(const OwnHandler&) = delete;
    OwnHandler& operator=(const OwnHandler&) = delete;

private:
    int m_signo;
    struct sigaction m_saved = {};
};

} // namespace

class tst_TerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalBecomesRequest_data();
    void signalBecomesRequest();
    void signalsBeforeTheLoopAreOneRequest();
    void previousHandlerIsPutBack();
    void oneInstanceAtATime();
    void signalHeldBeforeTheHandlersReachesThem();
};

void tst_TerminationSignals::signalBecomesRequest_data()
{
    QTest::addColumn<int>("signo");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void tst_TerminationSignals::signalBecomesRequest()
{
    QFETCH(int, signo);
    OwnHandler own(signo);
    TerminationSignals termination;
    QVERIFY(termination.isActive());
    QThread* emittedOn = nullptr;
    connect(&termination, &TerminationSignals::terminationRequested, this,
            [&] { emittedOn = QThread::currentThread(); });
    QSignalSpy spy(&termination, &TerminationSignals::terminationRequested);

    QCOMPARE(std::raise(signo), 0);
    // The handler has run and the process lives on; the request waits for the event loop.
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(emittedOn, QThread::currentThread());
    QCOMPARE(g_ownHandlerRan, std::sig_atomic_t(0));
}

void tst_TerminationSignals::signalsBeforeTheLoopAreOneRequest()
{
    TerminationSignals termination;
    QSignalSpy spy(&termination, &TerminationSignals::terminationRequested);
    std::raise(SIGTERM);
    std::raise(SIGHUP);
    std::raise(SIGTERM);
    QVERIFY(spy.wait());
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);

    // A request that was not acted on (say, the user kept the window open) can be made again.
    std::raise(SIGTERM);
    QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 2);
}

void tst_TerminationSignals::previousHandlerIsPutBack()
{
    OwnHandler own(SIGTERM);
    {
        TerminationSignals termination;
        QVERIFY(termination.isActive());
    }
    std::raise(SIGTERM);
    QCOMPARE(g_ownHandlerRan, std::sig_atomic_t(1));

    // And a new instance takes over again.
    g_ownHandlerRan = 0;
    TerminationSignals again;
    QSignalSpy spy(&again, &TerminationSignals::terminationRequested);
    std::raise(SIGTERM);
    QVERIFY(spy.wait());
    QCOMPARE(g_ownHandlerRan, std::sig_atomic_t(0));
}

void tst_TerminationSignals::oneInstanceAtATime()
{
    TerminationSignals first;
    QSignalSpy spy(&first, &TerminationSignals::terminationRequested);
    {
        TerminationSignals second;
        QVERIFY(!second.isActive());
    }
    // The second one going away leaves the first one's handlers in place.
    std::raise(SIGHUP);
    QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 1);
}

// A signal that comes between the start of the program and the making of the handlers waits for them.
void tst_TerminationSignals::signalHeldBeforeTheHandlersReachesThem()
{
    OwnHandler own(SIGTERM);
    TerminationSignals::holdUntilCaught();
    std::raise(SIGTERM);
    QCOMPARE(g_ownHandlerRan, std::sig_atomic_t(0));

    TerminationSignals termination;
    QVERIFY(termination.isActive());
    QSignalSpy spy(&termination, &TerminationSignals::terminationRequested);
    QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(g_ownHandlerRan, std::sig_atomic_t(0));
}

QTEST_GUILESS_MAIN(tst_TerminationSignals)
#include "tst_terminationsignals.moc"
