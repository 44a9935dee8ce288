/*
 * Holds the toolbar and both File menus as constant tables and hands them out as spans, so that
 * drawing the buttons and looking one up by key read the same rows. A row pairs its texts with the
 * Command it runs, either a file command or a tag. The toolbar table is checked while compiling;
 * the menu tables are not.
 */
#include "CommandTable.h"

#include "ObjectNames.h"
#include "TableText.h"

#include <array>

namespace {

using Picture = ToolbarButton::Picture;
using File = Command::File;
using Tag = Command::Tag;

// The size is part of the type, so a further button means raising 20 too. Caption and key can
// differ: the button captioned Clear has the key NE.
constexpr std::array<ToolbarButton, 20> toolbarButtons {{
    {"Open", "Open", "Open Existing File", Picture::Folder, File::Open},
    {"Clear", "NE", "Clear The Screen", Picture::None, Tag::Clear},
    {"Save", "Save", "Save Current File", Picture::Floppy, File::Save},
    {"Exit", "Exit", "Get Me Outta Here", Picture::StopSign, File::Exit},
    {"Print", "Print", "", Picture::WasteBin, File::Print},
    {"H1", "H1", "Size 1 Heading", Picture::None, Tag::Heading1},
    {"H2", "H2", "Size 2 Heading Text", Picture::None, Tag::Heading2},
    {"H3", "H3", "Size 3 Heading Text", Picture::None, Tag::Heading3},
    {"Button", "B1", "Place Command Button On Page", Picture::None, Tag::FormButton},
    {"Image", "I1", "Place Image On Page", Picture::None, Tag::Image},
    {"Center", "C1", "Center The Selected Text Or Item", Picture::None, Tag::Center},
    {"Marq", "M1", "Marquee For Use With Internet Explorer", Picture::None, Tag::Marquee},
    {"Link", "HL1", "Insert A Hyperlink", Picture::None, Tag::Link},
    {"List", "OL", "Begin An Ordered List", Picture::None, Tag::OrderedList},
    {"Item", "LI", "List An Item In An Ordered List", Picture::None, Tag::ListItem},
    {"HRule", "HR", "Insert A Horizontal Rule", Picture::None, Tag::HorizontalRule},
    {"Bold", "BO", "Make Selected Text Bold", Picture::None, Tag::Bold},
    {"Italic", "IT", "Italicize Selected Text", Picture::None, Tag::Italic},
    {"Break", "BR", "Insert A Line Break", Picture::None, Tag::LineBreak},
    {"MailTo", "MA", "Insert A MailTo Link", Picture::None, Tag::MailTo},
}};

constexpr std::array<MenuItem, 3> frameFileItems {{
    {ObjectNames::mnuFNew, "&New", {}, File::New},
    {ObjectNames::mnuFOpen, "&Open", {}, File::Open},
    {ObjectNames::mnuFExit, "E&xit", {}, File::Exit},
}};

constexpr std::array<MenuItem, 4> documentFileItems {{
    {ObjectNames::mnuOpen, "&Open", Qt::CTRL | Qt::Key_O, File::Open},
    {ObjectNames::mnuSave, "&Save", Qt::CTRL | Qt::Key_S, File::Save},
    {ObjectNames::mnuPrint, "&Print", Qt::CTRL | Qt::Key_P, File::Print},
    {ObjectNames::mnuExit, "&Exit", Qt::CTRL | Qt::Key_E, File::Exit},
}};

// Each tag command has its button, and no two buttons share a key or a command.
constexpr bool eachTagHasOneButton()
{
    for (std::size_t i = 0; i < toolbarButtons.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (toolbarButtons[i].key == toolbarButtons[j].key || toolbarButtons[i].command == toolbarButtons[j].command)
                return false;
        }
    }
    // No command occurs twice by now, so counting the tag buttons is enough to show that none is
    // missing. Clear has the value 15, so 16 are expected: the 20 rows less 4 file commands. Clear
    // has to stay the last enumerator for this to hold.
    std::size_t tags = 0;
    for (const ToolbarButton &button : toolbarButtons)
        tags += button.command.tag().has_value();
    return tags == std::size_t(Tag::Clear) + 1;
}
static_assert(eachTagHasOneButton());

} // namespace

// The span points into a static array, so it stays valid for the whole run.
std::span<const ToolbarButton> CommandTable::toolbar()
{
    return toolbarButtons;
}

std::span<const MenuItem> CommandTable::frameFileMenu()
{
    return frameFileItems;
}

std::span<const MenuItem> CommandTable::documentFileMenu()
{
    return documentFileItems;
}

std::optional<Command> CommandTable::forKey(QStringView key)
{
    // Keys are unique, so the first match is the only one. Case counts: H1 finds Heading1, h1
    // finds nothing.
    for (const ToolbarButton &button : toolbarButtons) {
        if (key == TableText::latin1(button.key))
            return button.command;
    }
    return std::nullopt;
}
