#pragma once

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

using RecentEntries = QList<QPair<QString, QString>>;

// What one run of the recent-file writer (another running copy of the program's logic) printed:
// its menu and the store's entries at each step, one tab-separated line each.
struct WriterRun
{
    bool endedNormally = false;
    QList<QStringList> lines;
    QByteArray errors;

    QStringList items(const QString &when) const;
    RecentEntries entries(const QString &when) const;
    // The fields of the first line of that kind, or nothing.
    QStringList fields(const QString &kind) const;
};

// Starts the writer with $caseFolder/config as its configuration folder and $caseFolder as its home;
// as the user nobody when asked and the test runs as root.
std::unique_ptr<QProcess> startWriter(const QString &caseFolder, const QStringList &arguments, bool asNobody);
WriterRun finishWriter(QProcess &process);

// What is wrong with a list as the program keeps it (RecentFile1..n, n at most four, each with a
// path), or empty text when nothing is.
QString malformation(const RecentEntries &entries);
QStringList valuesOf(const RecentEntries &entries);
QStringList duplicatesIn(const QStringList &list);
// "[a, b]", or "nothing".
QString listText(const QStringList &list);
