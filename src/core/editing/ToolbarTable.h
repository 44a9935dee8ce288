#pragma once

#include <QStringView>
#include <optional>
#include <span>
#include <string_view>

struct TagCommand;

// The buttons of a document window's toolbar, left to right.
struct ToolbarButton
{
    enum class Picture { None, Folder, Floppy, StopSign, WasteBin };

    std::string_view caption;
    std::string_view key;
    std::string_view toolTip;  // empty: the button has no tooltip
    Picture picture;
};

// What a button key runs: a file command or a row of the tag table.
struct ToolbarCommand
{
    enum class File { Open, Save, Print, Exit };

    std::optional<File> file;
    const TagCommand *tag = nullptr;
};

namespace ToolbarTable {

std::span<const ToolbarButton> buttons();
// Compares the key as exact text; nothing when no command has that key.
std::optional<ToolbarCommand> commandForKey(QStringView key);

} // namespace ToolbarTable
