#include "QtSessionManagement.h"

#include "core/ports/EndRequests.h"
#include "core/ports/SessionSave.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

namespace {

class QtSessionSave : public SessionSave
{
public:
    explicit QtSessionSave(QSessionManager &manager) : m_manager(manager) {}
    bool allowsQuestions() override { return m_manager.allowsInteraction(); }
    void cancelEnd() override { m_manager.cancel(); }

private:
    QSessionManager &m_manager;
};

// The program reads no command line and keeps no documents for a session: the session manager is not
// to start it again, and one that does anyway starts it plainly, without Qt's "-session" arguments.
void registerRestart(QSessionManager &manager)
{
    manager.setRestartHint(QSessionManager::RestartNever);
    manager.setRestartCommand({QCoreApplication::applicationFilePath()});
}

} // namespace

QtSessionManagement::QtSessionManagement(EndRequests &requests) : m_requests(requests)
{
    connect(qApp, &QGuiApplication::commitDataRequest, this, &QtSessionManagement::commitData, Qt::DirectConnection);
    connect(qApp, &QGuiApplication::saveStateRequest, this, registerRestart, Qt::DirectConnection);
    // The session manager's "die" reaches the program as the application's Quit event. The program ends
    // itself on every other way out, so the last window closing is not to send one too.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
}

QtSessionManagement::~QtSessionManagement()
{
    qApp->removeEventFilter(this);
}

void QtSessionManagement::commitData(QSessionManager &manager)
{
    registerRestart(manager);
    QtSessionSave save(manager);
    m_requests.sessionSaving(save);
}

bool QtSessionManagement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Quit || watched != qApp)
        return false;
    m_requests.sessionEnds();
    return true;
}
