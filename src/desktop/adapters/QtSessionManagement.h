#pragma once

#include <QObject>

class EndRequests;
class QSessionManager;

// The desktop session manager, through Qt: its save before a logout or shutdown goes to the program's
// logic with leave to ask, and its "die" ends the program as the logic says. A QGuiApplication must exist.
class QtSessionManagement : public QObject
{
    Q_OBJECT

public:
    explicit QtSessionManagement(EndRequests &requests);
    ~QtSessionManagement() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commitData(QSessionManager &manager);

    EndRequests &m_requests;
};
