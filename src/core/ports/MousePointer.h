#pragma once

#include <QPoint>

// The screen's mouse pointer.
class MousePointer
{
public:
    virtual ~MousePointer() = default;

    virtual void moveTo(QPoint screenPosition) = 0;
    // Busy shows the hourglass over every window of the program; calls nest.
    virtual void setBusy(bool busy) = 0;
};

// Shows the hourglass for as long as it lives, so every way out of a file operation sets it back.
class BusyPointer
{
public:
    explicit BusyPointer(MousePointer &pointer) : m_pointer(pointer) { m_pointer.setBusy(true); }
    ~BusyPointer() { m_pointer.setBusy(false); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    MousePointer &m_pointer;
};
