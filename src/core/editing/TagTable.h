#pragma once

#include <QString>
#include <span>
#include <string_view>

// The HTML that each tag button puts into the text.
struct TagCommand
{
    enum class Kind { InsertTag, WrapSelection, ClearDocument };

    std::string_view key;
    std::string_view caption;
    Kind kind;
    std::string_view text;     // the inserted text, or the opening text of a wrap
    std::string_view closing;  // the closing text of a wrap; the caret ends just before it
};

namespace TagTable {

// The placeholders of the link, the form button and the mail link: one address each.
inline constexpr char webAddress[] = "http://www.example.com/";
inline constexpr char mailAddress[] = "someone@example.com";

std::span<const TagCommand> commands();
// The command of a button key, compared as exact text; null when no command has that key.
const TagCommand *find(QStringView key);

} // namespace TagTable
