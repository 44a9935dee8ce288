/*
 * Lists the toolbar's buttons and turns a button's key into what it runs. The four file commands
 * are matched here; other keys are looked up in the tag table. The key links a button to its
 * command, so a key changed in one table must change in the other too.
 */
#include "ToolbarTable.h"

#include "TableText.h"
#include "TagTable.h"

#include <array>

namespace {

using Picture = ToolbarButton::Picture;
using File = ToolbarCommand::File;

// The key, not the caption, selects the command: the Clear button is looked up as NE.
constexpr std::array<ToolbarButton, 20> toolbar {{
    {"Open", "Open", "Open Existing File", Picture::Folder},
    {"Clear", "NE", "Clear The Screen", Picture::None},
    {"Save", "Save", "Save Current File", Picture::Floppy},
    {"Exit", "Exit", "Get Me Outta Here", Picture::StopSign},
    {"Print", "Print", "", Picture::WasteBin},
    {"H1", "H1", "Size 1 Heading", Picture::None},
    {"H2", "H2", "Size 2 Heading Text", Picture::None},
    {"H3", "H3", "Size 3 Heading Text", Picture::None},
    {"Button", "B1", "Place Command Button On Page", Picture::None},
    {"Image", "I1", "Place Image On Page", Picture::None},
    {"Center", "C1", "Center The Selected Text Or Item", Picture::None},
    {"Marq", "M1", "Marquee For Use With Internet Explorer", Picture::None},
    {"Link", "HL1", "Insert A Hyperlink", Picture::None},
    {"List", "OL", "Begin An Ordered List", Picture::None},
    {"Item", "LI", "List An Item In An Ordered List", Picture::None},
    {"HRule", "HR", "Insert A Horizontal Rule", Picture::None},
    {"Bold", "BO", "Make Selected Text Bold", Picture::None},
    {"Italic", "IT", "Italicize Selected Text", Picture::None},
    {"Break", "BR", "Insert A Line Break", Picture::None},
    {"MailTo", "MA", "Insert A MailTo Link", Picture::None},
}};

struct FileKey
{
    std::string_view key;
    File command;
};

constexpr std::array<FileKey, 4> fileKeys {{
    {"Open", File::Open},
    {"Save", File::Save},
    {"Print", File::Print},
    {"Exit", File::Exit},
}};

} // namespace

std::span<const ToolbarButton> ToolbarTable::buttons()
{
    return toolbar;
}

std::optional<ToolbarCommand> ToolbarTable::commandForKey(QStringView key)
{
    // File keys come first, so they would win over an equal key in the tag table. Save stops at
    // the second row and gives File::Save with a null tag; H1 matches no row and goes on to the
    // tag table.
    for (const FileKey &f : fileKeys) {
        if (key == TableText::latin1(f.key))
            return ToolbarCommand {f.command, nullptr};
    }
    if (const TagCommand *tag = TagTable::find(key))
        return ToolbarCommand {std::nullopt, tag};
    return std::nullopt;
}
