#pragma once

#include <cerrno>

// Makes a system call of the -1-and-errno kind until a signal no longer interrupts it (EINTR), and
// gives the result of the last call: every read, write and reservation of the file layer goes so.
template<class Call>
auto retryInterrupted(Call call)
{
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}
