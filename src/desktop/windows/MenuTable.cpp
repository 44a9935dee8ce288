/*
 * Keeps the File menu rows in constant arrays, handed out as spans that stay valid for the whole
 * run, and turns one row at a time into a menu action that carries no command yet.
 */
#include "MenuTable.h"

#include "core/editing/TableText.h"

#include <QMenu>

#include <array>

namespace {

using Command = MenuItem::Command;

constexpr std::array<MenuItem, 3> frameFileItems {{
    {"mnuFNew", "&New", {}, Command::New},
    {"mnuFOpen", "&Open", {}, Command::Open},
    {"mnuFExit", "E&xit", {}, Command::Exit},
}};

constexpr std::array<MenuItem, 4> documentFileItems {{
    {"mnuOpen", "&Open", Qt::CTRL | Qt::Key_O, Command::Open},
    {"mnuSave", "&Save", Qt::CTRL | Qt::Key_S, Command::Save},
    {"mnuPrint", "&Print", Qt::CTRL | Qt::Key_P, Command::Print},
    {"mnuExit", "&Exit", Qt::CTRL | Qt::Key_E, Command::Exit},
}};

} // namespace

std::span<const MenuItem> MenuTable::frameFile()
{
    return frameFileItems;
}

std::span<const MenuItem> MenuTable::documentFile()
{
    return documentFileItems;
}

QAction *MenuTable::addItem(QMenu &menu, const MenuItem &item)
{
    QAction *action = menu.addAction(TableText::toString(item.caption));
    action->setObjectName(TableText::toString(item.name));
    // A row with {} for its shortcut, such as mnuFNew, holds Qt::Key_unknown, so its action gets
    // no key.
    if (item.shortcut.key() != Qt::Key_unknown)
        action->setShortcut(item.shortcut);
    return action;
}
