/*
 * Fills a TemporaryFile beside the target and lets it take the target's name only as the last
 * step, so an early return just destroys the temporary.
 */
#include "SaveByRename.h"

#include "FileIdentity.h"
#include "FileOutput.h"
#include "TemporaryFile.h"

#include <cerrno>
#include <optional>

SaveByRename::Outcome SaveByRename::save(const QByteArray &target, const QByteArray &bytes, const struct stat *old)
{
    TemporaryFile file(target, m_output);
    if (file.error())
        return {Stop::NoNewFile, file.error()};
    std::optional<FileIdentity> identity;
    if (old) {
        identity.emplace(target, *old);
        if (const int error = identity->giveOwner(file.fd()))
            return {Stop::OwnerNotGiven, error};
    }
    if (const int error = m_output.writeWhole(file.fd(), bytes))
        return {Stop::Failed, error};
    if (identity) {
        // Comes after the owner and the bytes, since a chown or a write can clear set-user-ID and
        // set-group-ID bits.
        if (const int error = identity->giveAttributesAndMode(file.fd()))
            return {Stop::IdentityNotGiven, error};
    }
    // Flushed before the rename, or a power cut could leave the name on missing bytes.
    if (m_output.flush(file.fd()) != 0)
        return {Stop::Failed, errno};
    struct stat written {};
    const int error = file.replaceTarget(written);
    if (error == EBUSY)
        return {Stop::NameMountedOn, error};
    return {error ? Stop::Failed : Stop::None, error, written};
}
