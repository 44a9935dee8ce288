#pragma once

#include <QString>

// The texts that opening a document shows; a failed save shows the system's own description.
namespace FileMessages {

inline const QString fileTooLarge = QStringLiteral("The file is too large to open.");
// Followed by the path as the dialog returned it.
inline const QString cannotOpen = QStringLiteral("Can't open file: ");

} // namespace FileMessages
