#pragma once

#include <QString>

// The texts the program shows in its message boxes.
namespace Messages {

inline const QString title = QStringLiteral("Velloran");
inline const QString tooManyDocuments = QStringLiteral(
    "No more documents can be opened in this run: all 32767 document numbers have been used. "
    "Save your work and start Velloran again.");

} // namespace Messages
