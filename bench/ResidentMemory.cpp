/*
 * Finds a process's resident memory by reading its Linux /proc status file as text.
 */
#include "ResidentMemory.h"

#include <QByteArray>
#include <QFile>
#include <QString>

qint64 Bench::residentKiB(pid_t pid)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:    5120 kB" loses its label and padding, splits at the space and gives 5120.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
