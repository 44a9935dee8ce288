#include "DesktopEditor.h"

DesktopEditor::DesktopEditor()
    : program(Platform {frame, fileDialog, files, messages, pointer, printer, process, frame, settings})
{
    dialogParent = &frame;
    frame.setEvents(program);
}
