#pragma once

// One save of the desktop session that the session manager asks for: before a logout or shutdown,
// or at a checkpoint while the session goes on.
class SessionSave
{
public:
    virtual ~SessionSave() = default;

    // Asks the session manager for leave to put questions to the user, and waits for the program's
    // turn. False when it forbids questions now (an immediate shutdown) or the end was stopped meanwhile.
    virtual bool allowsQuestions() = 0;
    // Stops the logout or shutdown: the session goes on, and the program with it.
    virtual void cancelEnd() = 0;
};
