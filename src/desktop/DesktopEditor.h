#pragma once

#include "core/app/Program.h"
#include "system/posix/LocalFileSystem.h"
#include "system/posix/LocalFolders.h"
#include "system/posix/StopSignals.h"
#include "desktop/adapters/QtFileDialog.h"
#include "desktop/adapters/QtMessageBox.h"
#include "desktop/adapters/QtMousePointer.h"
#include "desktop/adapters/QtPrintDialog.h"
#include "desktop/adapters/QtPrinter.h"
#include "desktop/adapters/QtProcess.h"
#include "desktop/adapters/QtSessionManagement.h"
#include "desktop/adapters/QtSettingsStore.h"
#include "desktop/adapters/X11KeyLockState.h"
#include "desktop/windows/MainWindow.h"
#include "desktop/widgets/StatusTicker.h"
#include "desktop/windows/ThemeIcon.h"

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
