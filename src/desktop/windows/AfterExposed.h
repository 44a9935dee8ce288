#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QWidget;

// Runs work once a window is on screen and drawn, from the event loop, so that what would hold the
// first paint back (a question, files to read) comes after it.
class AfterExposed : public QObject
{
    Q_OBJECT

public:
    explicit AfterExposed(QWidget &window);

    void run(std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runWaiting();

    QWidget &m_window;
    std::vector<std::function<void()>> m_waiting;
};
