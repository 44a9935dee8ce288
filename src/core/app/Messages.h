#pragma once

#include <QString>
#include <QStringList>

// The texts the program's own commands show: a new document that has no number left, and the
// question before changed text would be lost.
namespace Messages {

inline const QString tooManyDocuments = QStringLiteral(
    "No more documents can be opened in this run: all 32767 document numbers have been used. "
    "Save your work and start Velloran again.");

// The question before changed text would be lost. name is the document's path as it was opened or
// saved (the upper-cased caption would name another file here), else its caption.
inline QString saveChanges(const QString &name)
{
    const QString named = name.isEmpty() ? QStringLiteral("the untitled document") : QLatin1Char('"') + name + QLatin1Char('"');
    return QStringLiteral("Do you want to save the changes to %1?").arg(named);
}

// The offer after a run that did not end properly, naming each document it left on its own line.
inline QString recoverDocuments(const QStringList &names)
{
    const QString count = names.size() == 1 ? QStringLiteral("1 document with unsaved changes can")
                                            : QStringLiteral("%1 documents with unsaved changes can").arg(names.size());
    return QStringLiteral("Velloran did not end properly. %1 be recovered:\n\n").arg(count) + names.join(QLatin1Char('\n'));
}

// Told once when copies of unsaved changes cannot be kept; reason is the system's description.
inline QString noRecoveryCopies(const QString &reason)
{
    return QStringLiteral("Velloran cannot keep recovery copies of unsaved changes: %1\n\n"
                          "If the program does not end properly, changes made since the last save are lost.")
        .arg(reason);
}

} // namespace Messages
