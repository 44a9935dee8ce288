#pragma once

#include <QByteArray>

#include <sys/stat.h>

// The rule the system applies to an open that may create a file (fs.protected_regular): in a sticky
// folder that anyone may write (at level 2, also one its group may write), a regular file owned by
// neither this user nor the folder's owner is not opened, since another user may have planted it.
// A save applies it itself: its rename and its open to write in place are not held to it.
class SharedFolderRule
{
public:
    // EACCES where the rule keeps the existing regular file target (whose stat is file) from being
    // saved over, else 0.
    static int refusal(const QByteArray &target, const struct stat &file);
    // The level the system is set to: 0 (off), 1 or 2.
    static int level();
    // Whether a user other than this one and root may put names into folder (or, while it does not
    // exist, into the folder that would hold it): it is another user's, anyone may write it, or it is
    // sticky and its group may. A writer that follows links itself must not write there.
    static bool openToOthers(const QByteArray &folder);
};
