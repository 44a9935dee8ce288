/*
 * Moves the pointer and stacks busy cursors, so setBusy() calls must pair.
 */
#pragma once

#include "core/ports/MousePointer.h"

class QtMousePointer : public MousePointer
{
public:
    void moveTo(QPoint screenPosition) override;
    void setBusy(bool busy) override;
};
