#pragma once

#include <QtGlobal>

#include <sys/types.h>

namespace Bench {

// VmRSS of a process (this one by default), in KiB; -1 when it cannot be read.
qint64 residentKiB(pid_t pid = 0);

} // namespace Bench
