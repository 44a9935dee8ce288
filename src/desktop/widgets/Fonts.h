#pragma once

#include <QFont>

// The fonts of the document window: "MS Sans Serif" where the desktop has it, else its sans-serif.
namespace Fonts {

QFont documentFont();   // 12 pt bold, for the text area
QFont statusFont();     // 8.25 pt regular, for the status bar

} // namespace Fonts
