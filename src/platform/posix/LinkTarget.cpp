#include "LinkTarget.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A link's text names its target from the folder that holds the link.
QByteArray besideLink(const QByteArray &link, const QByteArray &text)
{
    const qsizetype slash = link.lastIndexOf('/');
    if (text.startsWith('/') || slash < 0)
        return text;
    return link.left(slash + 1) + text;
}

} // namespace

LinkTarget LinkTarget::of(const QByteArray &path)
{
    LinkTarget target {path, 0};
    for (int followed = 0; followed <= MaxLinks; ++followed) {
        struct stat info {};
        if (::lstat(target.path.constData(), &info) != 0) {
            // A name that does not exist yet is created where it points.
            if (errno != ENOENT)
                target.error = errno;
            return target;
        }
        if (!S_ISLNK(info.st_mode))
            return target;
        QByteArray text(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(target.path.constData(), text.data(), size_t(text.size()));
        if (length < 0) {
            target.error = errno;
            return target;
        }
        text.truncate(length);
        target.path = besideLink(target.path, text);
    }
    target.error = ELOOP;
    return target;
}
