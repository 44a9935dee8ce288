#pragma once

#include <QKeyCombination>

#include <span>
#include <string_view>

class QAction;
class QMenu;

// The command items of the File menus, one row each: the frame's (while no document window is
// open) and every document window's. The windows build their menus by looping over these.
struct MenuItem
{
    enum class Command { New, Open, Save, Print, Exit };

    std::string_view name;     // the item's object name
    std::string_view caption;  // with its access key after "&"
    QKeyCombination shortcut;  // none when empty
    Command command;
};

namespace MenuTable {

std::span<const MenuItem> frameFile();
std::span<const MenuItem> documentFile();
// Adds a row's item to the end of a menu; the caller connects it to what it runs.
QAction *addItem(QMenu &menu, const MenuItem &item);

} // namespace MenuTable
