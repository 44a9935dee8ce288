#include "StopSignals.h"

#include "core/ports/EndRequests.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t pipeWriteEnd = -1;

extern "C" void notePendingSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe drops the signal: enough of them are waiting already.
    [[maybe_unused]] const ssize_t written = ::write(pipeWriteEnd, &number, 1);
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals(EndRequests &requests) : m_requests(requests)
{
    if (pipeWriteEnd != -1 || ::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    pipeWriteEnd = m_pipe[1];
    if (!install())
        return;
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readOne);
}

bool StopSignals::install()
{
    struct sigaction action {};
    action.sa_handler = notePendingSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on, rather than fail with EINTR in code that does not expect it.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < caught.size(); ++i) {
        if (::sigaction(caught[i], &action, &m_earlier[i]) != 0)
            return false;
    }
    return true;
}

StopSignals::~StopSignals()
{
    if (m_pipe[1] == -1)
        return;
    if (pipeWriteEnd == m_pipe[1]) {
        for (std::size_t i = 0; i < caught.size(); ++i)
            ::sigaction(caught[i], &m_earlier[i], nullptr);
        pipeWriteEnd = -1;
    }
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void StopSignals::readOne()
{
    unsigned char number = 0;
    // One at a time: the notifier fires again for the next, also inside a question's loop.
    if (::read(m_pipe[0], &number, 1) == 1)
        m_requests.stopSignal(number);
}
