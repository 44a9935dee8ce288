/*
 * Runs the recent-file writer as a separate process, parses what it prints and checks the lists
 * found there. startWriter() returns without waiting and finishWriter() collects the result, so a
 * test can have several writers running at once. Each output line becomes a list of fields: the
 * first is the kind and, for items and entries, the second is the step, by which the WriterRun
 * methods look lines up.
 */
#include "RecentWriter.h"

#include "Nobody.h"
#include "core/files/RecentFiles.h"

#include <QProcessEnvironment>

#include <unistd.h>

namespace {

void becomeNobody()
{
    // Runs between fork and exec, so it leaves by _exit(), which skips the exit handlers and
    // buffers copied from the parent. The code 126 makes the run count as not ended normally.
    if (!Nobody::become())
        ::_exit(126);
}

} // namespace

QStringList WriterRun::items(const QString &when) const
{
    for (const QStringList &line : lines) {
        if (line.value(0) == QLatin1StringView("items") && line.value(1) == when)
            return line.mid(2);
    }
    // Keeps a step that was not printed apart from an empty menu, which gives an empty list.
    return {QStringLiteral("<not printed>")};
}

RecentEntries WriterRun::entries(const QString &when) const
{
    RecentEntries found;
    for (const QStringList &line : lines) {
        // Unlike items(), this gathers every matching line, in the order printed. value() gives
        // empty text for a field that a short line lacks.
        if (line.value(0) == QLatin1StringView("entry") && line.value(1) == when)
            found.append({line.value(2), line.value(3)});
    }
    return found;
}

QStringList WriterRun::fields(const QString &kind) const
{
    for (const QStringList &line : lines) {
        if (line.value(0) == kind)
            return line.mid(1);
    }
    return {};
}

std::unique_ptr<QProcess> startWriter(const QString &caseFolder, const QStringList &arguments, bool asNobody)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), caseFolder);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), caseFolder + QStringLiteral("/config"));
    process->setProcessEnvironment(environment);
    if (asNobody)
        process->setChildProcessModifier(becomeNobody);
    process->start(QStringLiteral(VELLORAN_RECENT_WRITER), arguments);
    return process;
}

WriterRun finishWriter(QProcess &process)
{
    WriterRun run;
    // A safety net against a hang, not a measure of time.
    process.waitForFinished(240000);
    // A writer still running after the wait, a crash and a non-zero exit code all count as a
    // failed run.
    run.endedNormally = process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
                        && process.exitCode() == 0;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            run.lines << QString::fromUtf8(line).split(QLatin1Char('\t'));
    }
    run.errors = process.readAllStandardError();
    return run;
}

QString malformation(const RecentEntries &entries)
{
    if (entries.size() > RecentFiles::MaxEntries)
        return QStringLiteral("%1 entries").arg(entries.size());
    for (int index = 0; index < entries.size(); ++index) {
        // Keys count from 1 and positions from 0, so a gap shows: RecentFile1 followed by
        // RecentFile3 is reported at index 1, where RecentFile2 belongs.
        if (entries[index].first != RecentFiles::key(index + 1))
            return QStringLiteral("key %1 where %2 belongs").arg(entries[index].first, RecentFiles::key(index + 1));
        if (entries[index].second.isEmpty())
            return QStringLiteral("%1 is empty").arg(entries[index].first);
    }
    return QString();
}

QStringList valuesOf(const RecentEntries &entries)
{
    QStringList list;
    for (const auto &entry : entries)
        list << entry.second;
    return list;
}

QStringList duplicatesIn(const QStringList &list)
{
    QStringList twice;
    for (const QString &value : list) {
        // Each repeated value is listed once, so [a, b, a, a] gives [a].
        if (list.count(value) > 1 && !twice.contains(value))
            twice << value;
    }
    return twice;
}

QString listText(const QStringList &list)
{
    return list.isEmpty() ? QStringLiteral("nothing") : QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']');
}
