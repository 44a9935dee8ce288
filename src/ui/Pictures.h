#pragma once

#include <QIcon>

// The program's own pictures: the frame's icon ("app") and the toolbar's ("open", "save",
// "print", "exit"), at every size drawn, 16, 32 and 64 pixels.
namespace Pictures {

// Made anew on each call: callers that show one picture in many places keep one.
QIcon icon(const char *name);

} // namespace Pictures
