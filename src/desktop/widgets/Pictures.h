#pragma once

#include <QIcon>

// The program's own pictures: the frame's icon ("app") and the toolbar's ("open", "save",
// "print", "exit"), at every size drawn: 16 and 32 pixels, and 64 for screens of twice the
// pixel density, where Qt asks for it.
namespace Pictures {

// Made anew on each call: callers that show one picture in many places keep one.
QIcon icon(const char *name);

} // namespace Pictures
