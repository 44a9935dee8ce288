#pragma once

#include <optional>

// Caps Lock and Num Lock as the keyboard shows them; nothing where they cannot be read.
class KeyLockState
{
public:
    struct Locks { bool caps = false; bool num = false; };

    virtual ~KeyLockState() = default;
    virtual std::optional<Locks> read() const = 0;
};
