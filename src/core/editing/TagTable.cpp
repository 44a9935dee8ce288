/*
 * Holds the fixed table that maps each tag command to its kind of edit and its HTML. Three of the
 * texts are joined from pieces at compile time, and the rows only view those constants. The order
 * of the rows is checked during the build, which lets command index the table directly instead of
 * searching it.
 */
#include "TagTable.h"

#include <algorithm>
#include <array>

namespace {

using Kind = TagCommand::Kind;
using Tag = Command::Tag;

// The placeholders are spliced into the templates at compile time so that the link and the
// form button always share one web address.
template <std::size_t N>
struct Text
{
    char chars[N] {};
    // Leaves out the terminating null.
    constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <std::size_t... Ns>
constexpr auto join(const char (&...parts)[Ns])
{
    // Each Ns counts its piece's terminating null, so those are taken off and one is added back.
    // For mailLink, 9 + 20 + 2 - 3 + 1 gives 29: 28 characters and a null.
    Text<(Ns + ...) - sizeof...(Ns) + 1> out;
    std::size_t at = 0;
    ((std::copy_n(parts, Ns - 1, out.chars + at), at += Ns - 1), ...);
    return out;
}

constexpr auto mailLink = join("<Mailto:", TagTable::mailAddress, ">");
constexpr auto link = join("<A Href=\"", TagTable::webAddress, "\">Text Here</A>");
constexpr auto formButton = join("<FORM METHOD=\"LINK\" ACTION=\"", TagTable::webAddress,
                                 "\"><INPUT TYPE=\"SUBMIT\" VALUE=\"Button Name\"></FORM>");

constexpr std::array<TagCommand, 16> table {{
    {Tag::Heading1, Kind::WrapSelection, "<H1>", "</H1>"},
    {Tag::Heading2, Kind::WrapSelection, "<H2>", "</H2>"},
    {Tag::Heading3, Kind::WrapSelection, "<H3>", "</H3>"},
    {Tag::FormButton, Kind::InsertTag, formButton.view(), ""},
    {Tag::Image, Kind::WrapSelection, "<Img Src=\"\">", "</Image>"},
    {Tag::Center, Kind::WrapSelection, "<Center>", "</Center>"},
    {Tag::Marquee, Kind::WrapSelection, "<Marquee>", "</Marquee>"},
    {Tag::Link, Kind::InsertTag, link.view(), ""},
    {Tag::OrderedList, Kind::WrapSelection, "<Ol>", "</Ol>"},
    {Tag::ListItem, Kind::InsertTag, "<Li>", ""},
    {Tag::HorizontalRule, Kind::InsertTag, "<Hr>", ""},
    {Tag::Bold, Kind::WrapSelection, "<Strong>", "</Strong>"},
    {Tag::Italic, Kind::WrapSelection, "<Em>", "</Em>"},
    {Tag::LineBreak, Kind::InsertTag, "<Br>", ""},
    {Tag::MailTo, Kind::InsertTag, mailLink.view(), ""},
    {Tag::Clear, Kind::ClearDocument, "", ""},
}};

// A row found by its command's number: every command has its row, in its place.
constexpr bool inCommandOrder()
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].tag != Tag(i))
            return false;
    }
    // With 16 rows, Clear must have the value 15, so it has to stay the last tag.
    return table.size() == std::size_t(Tag::Clear) + 1;
}
static_assert(inCommandOrder());

} // namespace

std::span<const TagCommand> TagTable::commands()
{
    return table;
}

const TagCommand &TagTable::command(Command::Tag tag)
{
    // The index is not range-checked: tag must be one of the commands up to Clear.
    return table[std::size_t(tag)];
}
