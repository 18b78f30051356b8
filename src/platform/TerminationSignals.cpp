#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGHUP};

// Written by the signal handler, so plain data only. Index 0 is the end the handler writes to.
int g_pair[2] = {-1, -1};
struct sigaction g_previous[std::size(handledSignals)];

extern "C" void onTerminationSignal(int signo)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(signo);
    // A full buffer already holds a request that the event loop has not read yet.
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &byte, 1);
    errno = savedErrno;
}

sigset_t handledSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signo : handledSignals) {
        sigaddset(&set, signo);
    }
    return set;
}

} // namespace

void TerminationSignals::holdUntilCaught()
{
    const sigset_t set = handledSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    install();
    // A signal held back until now goes to the handlers, or, when they could not be installed, does what
    // it would have done.
    const sigset_t set = handledSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void TerminationSignals::install()
{
    if (g_pair[0] >= 0) {
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pair) != 0) {
        g_pair[0] = g_pair[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
        ::sigaction(handledSignals[i], &action, &g_previous[i]);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier) {
        return;
    }
    for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
        ::sigaction(handledSignals[i], &g_previous[i], nullptr);
    }
    delete m_notifier;
    m_notifier = nullptr;
    char bytes[64];
    ssize_t pending = 0;
    while (pending < ssize_t(sizeof bytes)) {
        const ssize_t got = ::read(g_pair[1], bytes + pending, sizeof bytes - size_t(pending));
        if (got <= 0) {
            break;
        }
        pending += got;
    }
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
    // A signal that came before the event loop read it goes to the handlers put back.
    for (const int signo : handledSignals) {
        if (std::memchr(bytes, signo, size_t(pending))) {
            ::raise(signo);
        }
    }
}

void TerminationSignals::drain()
{
    char bytes[64];
    bool requested = false;
    while (::read(g_pair[1], bytes, sizeof bytes) > 0) {
        requested = true;
    }
    // Several signals that arrived before the loop came round are one request.
    if (requested) {
        emit terminationRequested();
    }
}
