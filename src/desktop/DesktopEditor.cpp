/*
 * Gives the logic its adapters, then the frame its event receiver.
 */
#include "DesktopEditor.h"

DesktopEditor::DesktopEditor()
    : program(Platform {frame, fileDialog, files, folders, messages, pointer, printer, process, frame.recentItems(), settings})
{
    frame.setEvents(program);
}
