#include "QtProcess.h"

#include <QApplication>
#include <QDir>
#include <csignal>
#include <cstdlib>

void QtProcess::setWorkingFolderToProgramFolder()
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

void QtProcess::exitNow()
{
    // Quitting the event loop lets main() destroy the windows; no window's own close handling runs.
    QCoreApplication::exit(0);
    // Asked while a question at start-up is up, before the main loop runs, the exit comes once it runs.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void QtProcess::endBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    // A signal whose default is not to end the process still ends it, with the shell's status for it.
    std::_Exit(128 + signal);
}
