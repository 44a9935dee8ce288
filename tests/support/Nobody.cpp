#include "Nobody.h"

#include <grp.h>
#include <unistd.h>

bool Nobody::become()
{
    if (::geteuid() != 0)
        return true;
    // The groups first: after setuid the process may no longer drop them.
    return ::setgroups(0, nullptr) == 0 && ::setgid(id) == 0 && ::setuid(id) == 0;
}
