#include "QtProcess.h"

#include <QApplication>
#include <QDir>

void QtProcess::setWorkingFolderToProgramFolder()
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

void QtProcess::exitNow()
{
    // Quitting the event loop lets main() destroy the windows; no window's own close handling runs.
    QCoreApplication::exit(0);
}
