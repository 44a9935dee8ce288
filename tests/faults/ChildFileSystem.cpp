/*
 * Carries each file call into a child process and brings its answer back as bytes, since what the
 * child changes in its own memory is lost to the parent. The four file operations go through
 * inChild(), which has takeOn() set the conditions before the work runs. The child packs the
 * result of a LocalFileSystem into a QDataStream and the parent unpacks it, so both ends must
 * stream the same fields in the same order and types. When no answer comes back, each operation
 * returns a failure value of its own.
 */
#include "ChildFileSystem.h"

#include "ChildProcess.h"
#include "Nobody.h"

#include <QDataStream>
#include <QIODevice>

#include <csignal>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What the child takes on before it runs the work; false when it could not.
bool takeOn(const ChildFileSystem::Conditions &conditions)
{
    // The child's own view of the mounts: /proc goes from it alone.
    if (conditions.withoutProc
        && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::umount2("/proc", MNT_DETACH) != 0 || ::access("/proc/self", F_OK) == 0))
        return false;
    // Must follow the mount changes, which need root, because the child gives that up here.
    if (conditions.asNobody && !Nobody::become())
        return false;
    if (conditions.fileSizeLimit >= 0) {
        // Past the limit a write fails with EFBIG instead of the signal ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // A limit of 0 is a real one, under which no file can grow; only negative values mean
        // none.
        const rlimit limit {rlim_t(conditions.fileSizeLimit), rlim_t(conditions.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return false;
    }
    return true;
}

// A file's stamp, or none, as the child writes it back.
void putStamp(QDataStream &stream, const std::optional<FileStamp> &stamp)
{
    // An absent stamp is still written in full, as false and default fields, so the reader can
    // take the same fields either way and stay in step.
    const FileStamp s = stamp.value_or(FileStamp());
    stream << bool(stamp) << s.device << s.inode << s.size << s.modified << s.changed;
}

std::optional<FileStamp> takeStamp(QDataStream &stream)
{
    bool known = false;
    FileStamp s;
    stream >> known >> s.device >> s.inode >> s.size >> s.modified >> s.changed;
    return known ? std::optional(s) : std::nullopt;
}

} // namespace

std::optional<QByteArray> ChildFileSystem::inChild(const std::function<QByteArray()> &work) const
{
    // The conditions are taken on in the child, so its user, limit and mounts end with it and the
    // test process keeps its own.
    return inChildProcess([this] { return takeOn(m_conditions); }, work);
}

std::optional<qint64> ChildFileSystem::size(const QString &path) const
{
    const std::optional<QByteArray> answer = inChild([&path] {
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        const std::optional<qint64> size = LocalFileSystem().size(path);
        // The flag says whether there is a size: 0 bytes travels as true, 0 and no size as false,
        // -1.
        stream << bool(size) << size.value_or(-1);
        return out;
    });
    if (!answer)
        return std::nullopt;
    QDataStream stream(*answer);
    bool known = false;
    qint64 size = -1;
    stream >> known >> size;
    return known ? std::optional<qint64>(size) : std::nullopt;
}

FileSystem::ReadResult ChildFileSystem::readAll(const QString &path) const
{
    const std::optional<QByteArray> answer = inChild([&path] {
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        const ReadResult read = LocalFileSystem().readAll(path);
        stream << bool(read.bytes) << read.bytes.value_or(QByteArray()) << read.error;
        putStamp(stream, read.stamp);
        return out;
    });
    if (!answer)
        return {std::nullopt, QStringLiteral("<the child process failed>")};
    QDataStream stream(*answer);
    bool read = false;
    QByteArray bytes;
    QString error;
    stream >> read >> bytes >> error;
    const std::optional<FileStamp> stamp = takeStamp(stream);
    return {read ? std::optional<QByteArray>(bytes) : std::nullopt, error, stamp};
}

FileSystem::WriteResult ChildFileSystem::writeAll(const QString &path, const QByteArray &bytes)
{
    FileOutput *output = m_conditions.output;
    const std::optional<QByteArray> answer = inChild([&path, &bytes, output] {
        std::optional<LocalFileSystem> files;
        // Built inside the child, on the given output or the default one. Whatever state the
        // output changes while saving therefore stays in the child's copy.
        output ? files.emplace(*output) : files.emplace();
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        const WriteResult written = files->writeAll(path, bytes);
        stream << written.error;
        putStamp(stream, written.stamp);
        return out;
    });
    if (!answer)
        return {QStringLiteral("<the child process failed>")};
    QDataStream stream(*answer);
    QString error;
    stream >> error;
    return {error, takeStamp(stream)};
}

FileSystem::Presence ChildFileSystem::presence(const QString &path) const
{
    const std::optional<QByteArray> answer = inChild([&path] {
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        const Presence presence = LocalFileSystem().presence(path);
        stream << int(presence.kind);
        putStamp(stream, presence.stamp);
        return out;
    });
    if (!answer)
        return {};
    QDataStream stream(*answer);
    int kind = int(Presence::Kind::Other);
    stream >> kind;
    // A stamp flagged as absent becomes a default FileStamp here, not none.
    return {Presence::Kind(kind), takeStamp(stream).value_or(FileStamp())};
}
