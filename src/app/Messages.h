#pragma once

#include <QString>

// The texts the program's own commands show: a new document that has no number left, and the
// question before changed text would be lost.
namespace Messages {

inline const QString tooManyDocuments = QStringLiteral(
    "No more documents can be opened in this run: all 32767 document numbers have been used. "
    "Save your work and start Velloran again.");

inline QString saveChanges(const QString &caption)
{
    const QString name = caption.isEmpty() ? QStringLiteral("the untitled document") : QLatin1Char('"') + caption + QLatin1Char('"');
    return QStringLiteral("Do you want to save the changes to %1?").arg(name);
}

} // namespace Messages
