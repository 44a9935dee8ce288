#include "SaveByRename.h"

#include "FileIdentity.h"
#include "FileOutput.h"
#include "TemporaryFile.h"

#include <cerrno>
#include <optional>

SaveByRename::Outcome SaveByRename::save(const QByteArray &target, const QByteArray &bytes, const struct stat *old)
{
    TemporaryFile file(target);
    // A folder that refuses a new file may still let its files be written.
    if (file.error())
        return {file.error(), old != nullptr};
    std::optional<FileIdentity> identity;
    if (old) {
        identity.emplace(target, *old);
        if (identity->giveOwner(file.fd()) != 0)
            return {0, true};
    }
    if (const int error = m_output.writeWhole(file.fd(), bytes))
        return {error, false};
    if (identity && identity->giveAttributesAndMode(file.fd()) != 0)
        return {0, true};
    if (m_output.flush(file.fd()) != 0)
        return {errno, false};
    // A name that a file is mounted on (EBUSY) cannot be renamed over, but the file can be written.
    const int error = file.replaceTarget();
    return {error, old && error == EBUSY};
}
