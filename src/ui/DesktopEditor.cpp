/*
 * Hands the program its platform parts, then gives the frame the program.
 */
#include "DesktopEditor.h"

DesktopEditor::DesktopEditor()
    : program(Platform {frame, fileDialog, files, messages, pointer, printer, process, frame, settings})
{
    frame.setEvents(program);
}
