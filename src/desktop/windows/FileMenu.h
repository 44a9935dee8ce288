#pragma once

#include "core/commands/CommandTable.h"

#include <functional>
#include <span>

class QMenu;

// A window's File menu, built from its rows of the command table.
namespace FileMenu {

// Adds the rows' items to the end of the menu; choosing one hands its command to run.
void addItems(QMenu &menu, std::span<const MenuItem> items, const std::function<void(Command)> &run);

} // namespace FileMenu
