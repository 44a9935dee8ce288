/*
 * Builds menu actions from command rows, all reporting to one callback.
 */
#include "FileMenu.h"

#include "core/commands/TableText.h"

#include <QMenu>

void FileMenu::addItems(QMenu &menu, std::span<const MenuItem> items, const std::function<void(Command)> &run)
{
    for (const MenuItem &item : items) {
        QAction *action = menu.addAction(TableText::toString(item.caption));
        action->setObjectName(TableText::toString(item.name));
        if (item.shortcut.key() != Qt::Key_unknown)
            action->setShortcut(item.shortcut);
        const Command command = item.command;
        // The lambda holds its own copies of run and command, because the action outlives this
        // call.
        QObject::connect(action, &QAction::triggered, &menu, [run, command] { run(command); });
    }
}
