#pragma once

// The program's own process.
class Process
{
public:
    virtual ~Process() = default;

    virtual void setWorkingFolderToProgramFolder() = 0;
    // Ends the program at once: every window closes, nothing more runs.
    virtual void exitNow() = 0;
    // Ends the program at once as the stop signal would have, had it not been caught: the process
    // dies of it, and whoever waits for it learns so.
    virtual void endBySignal(int signal) = 0;
};
