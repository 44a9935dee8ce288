/*
 * Reads the core keyboard's indicators through Qt's own X11 connection, giving nullopt without a
 * connection or an answer.
 */
#include "X11KeyLockState.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

std::optional<KeyLockState::Locks> X11KeyLockState::read() const
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    unsigned int state = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    // A state of 2 gives {false, true}.
    return Locks {(state & 1u) != 0, (state & 2u) != 0};
}
