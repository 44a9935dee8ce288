#pragma once

// The program's own process.
class Process
{
public:
    virtual ~Process() = default;

    virtual void setWorkingFolderToProgramFolder() = 0;
    // Ends the program at once: every window closes, nothing more runs.
    virtual void exitNow() = 0;
};
