/*
 * Declares the Qt process adapter, which keeps no state itself.
 */
#pragma once

#include "core/ports/Process.h"

class QtProcess : public Process
{
public:
    void setWorkingFolderToProgramFolder() override;
    void exitNow() override;
    void endBySignal(int signal) override;
};
