#pragma once

#include "core/commands/Command.h"

#include <span>
#include <string_view>

// The HTML that each tag command puts into the text.
struct TagCommand
{
    enum class Kind { InsertTag, WrapSelection, ClearDocument };

    Command::Tag tag;
    Kind kind;
    std::string_view text;     // the inserted text, or the opening text of a wrap
    std::string_view closing;  // the closing text of a wrap; the caret ends just before it
};

namespace TagTable {

// The placeholders of the link, the form button and the mail link: one address each.
inline constexpr char webAddress[] = "http://www.example.com/";
inline constexpr char mailAddress[] = "someone@example.com";

// One row per tag command, in the order of Command::Tag.
std::span<const TagCommand> commands();
const TagCommand &command(Command::Tag tag);

} // namespace TagTable
