#include "app/Program.h"
#include "files/LocalFileSystem.h"
#include "platform/qt/QtFileDialog.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtMousePointer.h"
#include "platform/qt/QtPrintDialog.h"
#include "platform/qt/QtPrinter.h"
#include "platform/qt/QtProcess.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/ScintillaTextArea.h"
#include "platform/qt/X11KeyLockState.h"
#include "ui/MainWindow.h"
#include "ui/StatusTicker.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloran"));
    ScintillaTextArea::installAccessibility();

    X11KeyLockState keyLocks;
    StatusTicker ticker(keyLocks);
    QtPrinter printer;
    QWidget *dialogParent = nullptr;
    QtPrintDialog printDialog(printer, dialogParent);
    MainWindow frame(ticker, printDialog);
    dialogParent = &frame;

    QtFileDialog fileDialog(dialogParent);
    LocalFileSystem files;
    QtMessageBox messages(dialogParent);
    QtMousePointer pointer;
    QtProcess process;
    QtSettingsStore settings;

    Program program(Platform {frame, fileDialog, files, messages, pointer, printer, process, frame, settings});
    frame.setEvents(program);
    program.startUp();
    return QApplication::exec();
}
