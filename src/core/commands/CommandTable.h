#pragma once

#include "Command.h"

#include <QKeyCombination>
#include <QStringView>

#include <optional>
#include <span>
#include <string_view>

// A button of a document window's toolbar.
struct ToolbarButton
{
    enum class Picture { None, Folder, Floppy, StopSign, WasteBin };

    std::string_view caption;
    std::string_view key;      // the button's "key" property, and its object name after "Toolbar1_"
    std::string_view toolTip;  // empty: the button has no tooltip
    Picture picture;
    Command command;
};

// An item of a File menu.
struct MenuItem
{
    std::string_view name;     // the item's object name
    std::string_view caption;  // with its access key after "&"
    QKeyCombination shortcut;  // none when empty
    Command command;
};

// Every button and menu item that runs a command, one row each, in the order shown. The toolbar
// and the menus are built by looping over these; what each runs is the program's one dispatch.
namespace CommandTable {

// A document window's toolbar, left to right.
std::span<const ToolbarButton> toolbar();
// The frame's File menu, shown while no document window is open; the recent files follow it.
std::span<const MenuItem> frameFileMenu();
// Every document window's File menu.
std::span<const MenuItem> documentFileMenu();

// The command of the toolbar button with that key, compared as exact text; nothing when no
// button has it.
std::optional<Command> forKey(QStringView key);

} // namespace CommandTable
