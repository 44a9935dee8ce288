#include "TagTable.h"

#include "TableText.h"

#include <algorithm>
#include <array>

namespace {

using Kind = TagCommand::Kind;

// The placeholders are spliced into the templates at compile time so that the link and the
// form button always share one web address.
template <std::size_t N>
struct Text
{
    char chars[N] {};
    constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <std::size_t... Ns>
constexpr auto join(const char (&...parts)[Ns])
{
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
    {"H1", "H1", Kind::WrapSelection, "<H1>", "</H1>"},
    {"H2", "H2", Kind::WrapSelection, "<H2>", "</H2>"},
    {"H3", "H3", Kind::WrapSelection, "<H3>", "</H3>"},
    {"B1", "Button", Kind::InsertTag, formButton.view(), ""},
    {"I1", "Image", Kind::WrapSelection, "<Img Src=\"\">", "</Image>"},
    {"C1", "Center", Kind::WrapSelection, "<Center>", "</Center>"},
    {"M1", "Marq", Kind::WrapSelection, "<Marquee>", "</Marquee>"},
    {"HL1", "Link", Kind::InsertTag, link.view(), ""},
    {"OL", "List", Kind::WrapSelection, "<Ol>", "</Ol>"},
    {"LI", "Item", Kind::InsertTag, "<Li>", ""},
    {"HR", "HRule", Kind::InsertTag, "<Hr>", ""},
    {"BO", "Bold", Kind::WrapSelection, "<Strong>", "</Strong>"},
    {"IT", "Italic", Kind::WrapSelection, "<Em>", "</Em>"},
    {"BR", "Break", Kind::InsertTag, "<Br>", ""},
    {"MA", "MailTo", Kind::InsertTag, mailLink.view(), ""},
    {"NE", "Clear", Kind::ClearDocument, "", ""},
}};

} // namespace

std::span<const TagCommand> TagTable::commands()
{
    return table;
}

const TagCommand *TagTable::find(QStringView key)
{
    for (const TagCommand &c : table) {
        if (key == TableText::latin1(c.key))
            return &c;
    }
    return nullptr;
}
