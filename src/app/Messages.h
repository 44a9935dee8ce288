#pragma once

#include <QString>

// The texts the program shows in its message boxes.
namespace Messages {

inline const QString title = QStringLiteral("Velloran");
inline const QString tooManyDocuments = QStringLiteral(
    "No more documents can be opened in this run: all 32767 document numbers have been used. "
    "Save your work and start Velloran again.");
inline const QString fileTooLarge = QStringLiteral("The file is too large to open.");
inline const QString cannotOpen = QStringLiteral("Can't open file: ");

// The question before changed text would be lost.
inline QString saveChanges(const QString &caption)
{
    const QString name = caption.isEmpty() ? QStringLiteral("the untitled document") : QLatin1Char('"') + caption + QLatin1Char('"');
    return QStringLiteral("Do you want to save the changes to %1?").arg(name);
}

} // namespace Messages
