#pragma once

#include <cstdint>
#include <optional>
#include <variant>

// What a toolbar button or a menu item runs, named the same wherever it is bound: a file command,
// or a tag command, whose HTML the tag table holds. The program runs each through one dispatch.
class Command
{
public:
    enum class File : std::uint8_t { New, Open, Save, Print, Exit };
    // In the order of the tag table's rows.
    enum class Tag : std::uint8_t {
        Heading1, Heading2, Heading3, FormButton, Image, Center, Marquee, Link,
        OrderedList, ListItem, HorizontalRule, Bold, Italic, LineBreak, MailTo, Clear,
    };

    constexpr Command(File file) : m_command(file) {}
    constexpr Command(Tag tag) : m_command(tag) {}

    constexpr std::optional<File> file() const
    {
        if (const File *file = std::get_if<File>(&m_command))
            return *file;
        return std::nullopt;
    }
    constexpr std::optional<Tag> tag() const
    {
        if (const Tag *tag = std::get_if<Tag>(&m_command))
            return *tag;
        return std::nullopt;
    }

    friend constexpr bool operator==(const Command &, const Command &) = default;

private:
    std::variant<File, Tag> m_command;
};
