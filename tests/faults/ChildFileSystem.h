#pragma once

#include "Nobody.h"
#include "system/posix/LocalFileSystem.h"

#include <QByteArray>
#include <functional>

// The real file layer, each call run in a child process: as the unprivileged user nobody when the
// test runs as root (who passes every permission check), under a file size limit, as a quota
// would stop a write, or with no /proc mounted, as in a bare container or chroot.
class ChildFileSystem : public FileSystem
{
public:
    struct Conditions
    {
        bool asNobody = false;
        qint64 fileSizeLimit = -1;  // bytes; -1 for none
        bool withoutProc = false;   // needs root, for a mount namespace of the child's own
        FileOutput *output = nullptr;  // what a save writes and syncs through; the real calls when null
    };

    explicit ChildFileSystem(Conditions conditions) : m_conditions(conditions) {}

    std::optional<qint64> size(const QString &path) const override;
    ReadResult readAll(const QString &path) const override;
    WriteResult writeAll(const QString &path, const QByteArray &bytes) override;
    Presence presence(const QString &path) const override;

    // Runs work in a child under the conditions and returns what it wrote back, or nothing
    // when the child could not take on the conditions or did not end normally.
    std::optional<QByteArray> inChild(const std::function<QByteArray()> &work) const;

    static constexpr unsigned nobody = Nobody::id;

private:
    Conditions m_conditions;
};
