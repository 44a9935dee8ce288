#pragma once

class SessionSave;

// Requests from outside the windows that the program end: the desktop session manager's, and the
// stop signals (TERM, INT, HUP) that a terminal, kill or a service manager sends.
class EndRequests
{
public:
    virtual ~EndRequests() = default;

    // The session manager saves the session; the program answers before it returns.
    virtual void sessionSaving(SessionSave &save) = 0;
    // The session manager tells the program to end.
    virtual void sessionEnds() = 0;
    // A stop signal arrived (its number); called from the event loop, never from the signal handler.
    virtual void stopSignal(int signal) = 0;
};
