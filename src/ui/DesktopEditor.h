#pragma once

#include "app/Program.h"
#include "platform/posix/LocalFileSystem.h"
#include "platform/posix/LocalFolders.h"
#include "platform/posix/StopSignals.h"
#include "platform/qt/QtFileDialog.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtMousePointer.h"
#include "platform/qt/QtPrintDialog.h"
#include "platform/qt/QtPrinter.h"
#include "platform/qt/QtProcess.h"
#include "platform/qt/QtSessionManagement.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/X11KeyLockState.h"
#include "ui/MainWindow.h"
#include "ui/StatusTicker.h"
#include "ui/ThemeIcon.h"

// The whole program on the desktop: the Qt implementations of the platform, the frame, and the
// logic they are wired to. A QApplication must exist first.
struct DesktopEditor
{
    DesktopEditor();

    X11KeyLockState keyLocks;
    StatusTicker ticker {keyLocks};
    QtPrinter printer;
    QtPrintDialog printDialog {printer};
    MainWindow frame {ticker, printDialog};
    ThemeIcon themeIcon {frame, QStringLiteral(VELLORAN_APP_ID)};
    LocalFolders folders;
    QtFileDialog fileDialog {frame};
    LocalFileSystem files;
    QtMessageBox messages {frame};
    QtMousePointer pointer;
    QtProcess process;
    QtSettingsStore settings;
    Program program;
    QtSessionManagement session {program};
    StopSignals stopSignals {program};
};
