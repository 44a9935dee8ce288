#include "DesktopEditor.h"

#include <QApplication>
#include <QIcon>

DesktopEditor::DesktopEditor()
    : program(Platform {frame, fileDialog, files, messages, pointer, printer, process, frame, settings})
{
    frame.setEvents(program);
    // Where the program is installed, the icon theme has its picture at every size; otherwise the
    // frame keeps its built-in one.
    frame.setWindowIcon(QIcon::fromTheme(QStringLiteral(VELLORAN_APP_ID), frame.windowIcon()));
    QApplication::setWindowIcon(frame.windowIcon());
}
