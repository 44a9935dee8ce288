#pragma once

#include "core/ports/KeyLockState.h"

// Reads the keyboard's lock indicators from the X server; nothing without one.
class X11KeyLockState : public KeyLockState
{
public:
    std::optional<Locks> read() const override;
};
