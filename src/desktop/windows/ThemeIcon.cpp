#include "ThemeIcon.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QWidget>
#include <QWindow>

ThemeIcon::ThemeIcon(QWidget &window, const QString &name) : m_window(window), m_name(name)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DelayMillis);
    connect(&m_timer, &QTimer::timeout, this, &ThemeIcon::apply);
    // The native window exists once the frame is shown; its exposure is the moment it is on screen.
    m_window.installEventFilter(this);
}

bool ThemeIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Show && m_window.windowHandle()) {
        m_window.removeEventFilter(this);
        m_window.windowHandle()->installEventFilter(this);
    } else if (watched == m_window.windowHandle() && event->type() == QEvent::Expose) {
        watched->removeEventFilter(this);
        m_timer.start();
    }
    return QObject::eventFilter(watched, event);
}

void ThemeIcon::apply()
{
    // Where the program is installed, the icon theme has its picture at every size; otherwise the
    // window keeps its built-in one.
    m_window.setWindowIcon(QIcon::fromTheme(m_name, m_window.windowIcon()));
    QApplication::setWindowIcon(m_window.windowIcon());
}
