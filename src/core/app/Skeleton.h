#pragma once

#include <QByteArray>

// The page every new document window starts with, and where its caret goes.
namespace Skeleton {

inline const QByteArray text = QByteArrayLiteral(
    "<HTML>\r\n"
    "<Head>\r\n"
    "<Title>Your_Title_Here</Title>\r\n"
    "</Head> \r\n"
    "<Body>\r\n"
    "   \r\n"
    "  \r\n"
    "</Body>\r\n"
    "</HTML>\r\n");

// The start of the line of three spaces after "<Body>".
constexpr qsizetype caretOffset = 66;

} // namespace Skeleton
