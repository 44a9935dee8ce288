/*
 * Keeps the tag commands in one constant table and finds a row by its key. The compiler joins the
 * longer tags from literals and stops the build if an address or a caret distance disagrees. Spans
 * and row pointers handed out refer to the table itself, so they stay valid for the whole run.
 */
#include "TagTable.h"

#include <algorithm>
#include <array>

namespace {

using Kind = TagCommand::Kind;

// The placeholders are spliced into the templates at compile time so that the link and the
// form button always share one web address.
template <std::size_t N>
struct Text
{
    // Zero-filled, so the character after the joined text is already the terminator.
    char chars[N] {};
    constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <std::size_t... Ns>
constexpr auto join(const char (&...parts)[Ns])
{
    // Each N counts a terminating zero, of which only one is kept: mailLink has parts of 9, 20 and
    // 2, so 31 - 3 + 1 = 29.
    Text<(Ns + ...) - sizeof...(Ns) + 1> out;
    std::size_t at = 0;
    ((std::copy_n(parts, Ns - 1, out.chars + at), at += Ns - 1), ...);
    return out;
}

#define VELLORAN_WEB "http://www.example.com/"
#define VELLORAN_MAIL "someone@example.com"

// The table's views point into these objects, so they must keep static storage.
constexpr auto mailLink = join("<Mailto:", VELLORAN_MAIL, ">");
constexpr auto link = join("<A Href=\"", VELLORAN_WEB, "\">Text Here</A>");
constexpr auto formButton = join("<FORM METHOD=\"LINK\" ACTION=\"", VELLORAN_WEB,
                                 "\"><INPUT TYPE=\"SUBMIT\" VALUE=\"Button Name\"></FORM>");

static_assert(TagTable::webAddress == VELLORAN_WEB && TagTable::mailAddress == VELLORAN_MAIL);

constexpr std::array<TagCommand, 16> table {{
    {"H1", "H1", Kind::WrapSelection, "<H1>", "</H1>", 5},
    {"H2", "H2", Kind::WrapSelection, "<H2>", "</H2>", 5},
    {"H3", "H3", Kind::WrapSelection, "<H3>", "</H3>", 5},
    {"B1", "Button", Kind::InsertTag, formButton.view(), "", 0},
    {"I1", "Image", Kind::WrapSelection, "<Img Src=\"\">", "</Image>", 8},
    {"C1", "Center", Kind::WrapSelection, "<Center>", "</Center>", 9},
    {"M1", "Marq", Kind::WrapSelection, "<Marquee>", "</Marquee>", 10},
    {"HL1", "Link", Kind::InsertTag, link.view(), "", 0},
    {"OL", "List", Kind::WrapSelection, "<Ol>", "</Ol>", 5},
    {"LI", "Item", Kind::InsertTag, "<Li>", "", 0},
    {"HR", "HRule", Kind::InsertTag, "<Hr>", "", 0},
    {"BO", "Bold", Kind::WrapSelection, "<Strong>", "</Strong>", 9},
    {"IT", "Italic", Kind::WrapSelection, "<Em>", "</Em>", 5},
    {"BR", "Break", Kind::InsertTag, "<Br>", "", 0},
    {"MA", "MailTo", Kind::InsertTag, mailLink.view(), "", 0},
    {"NE", "Clear", Kind::ClearDocument, "", "", 0},
}};

constexpr bool caretBackIsClosingLength()
{
    // Insert rows pass as well, with 0 and an empty closing text.
    for (const TagCommand &c : table) {
        if (c.caretBack != int(c.closing.size()))
            return false;
    }
    return true;
}
static_assert(caretBackIsClosingLength(), "a wrap's caret goes back exactly over its closing text");

} // namespace

#undef VELLORAN_WEB
#undef VELLORAN_MAIL

std::span<const TagCommand> TagTable::commands()
{
    return table;
}

// Keys match exactly, case included, so "h1" finds nothing and gives null.
const TagCommand *TagTable::find(QStringView key)
{
    for (const TagCommand &c : table) {
        if (key == QLatin1StringView(c.key.data(), qsizetype(c.key.size())))
            return &c;
    }
    return nullptr;
}
