#pragma once

#include <QObject>
#include <array>
#include <csignal>
#include <signal.h>

class EndRequests;
class QSocketNotifier;

// TERM, INT and HUP, caught and handed to the event loop: the handler only writes the signal's number
// into a pipe, and a socket notifier reads it there, one signal at a time, so that a signal that comes
// while a question is on screen reaches the program from that question's own loop. A process has one.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    static constexpr std::array<int, 3> caught {SIGTERM, SIGINT, SIGHUP};

    explicit StopSignals(EndRequests &requests);
    ~StopSignals() override;  // the earlier handlers come back
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // False when the pipe or a handler could not be set up; the signals then keep their earlier handling.
    bool isActive() const { return m_notifier != nullptr; }

private:
    bool install();
    void readOne();

    EndRequests &m_requests;
    int m_pipe[2] = {-1, -1};
    std::array<struct sigaction, caught.size()> m_earlier {};
    QSocketNotifier *m_notifier = nullptr;
};
