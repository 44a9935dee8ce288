#include "AfterExposed.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// A window the window manager never shows (started minimized, say) still gets its work done.
constexpr int longestWaitMs = 2000;

} // namespace

AfterExposed::AfterExposed(QWidget &window) : QObject(&window), m_window(window) {}

void AfterExposed::run(std::function<void()> work)
{
    m_waiting.push_back(std::move(work));
    QWindow *handle = m_window.windowHandle();
    if (!handle || handle->isExposed()) {
        QTimer::singleShot(0, this, &AfterExposed::runWaiting);
        return;
    }
    handle->installEventFilter(this);
    QTimer::singleShot(longestWaitMs, this, &AfterExposed::runWaiting);
}

bool AfterExposed::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
        watched->removeEventFilter(this);
        // The expose draws the window as it is handled; the work follows from the event loop.
        QTimer::singleShot(0, this, &AfterExposed::runWaiting);
    }
    return false;
}

void AfterExposed::runWaiting()
{
    if (QWindow *handle = m_window.windowHandle())
        handle->removeEventFilter(this);
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_waiting);
    for (const std::function<void()> &work : waiting)
        work();
}
