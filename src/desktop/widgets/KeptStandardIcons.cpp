#include "KeptStandardIcons.h"

#include <QApplication>
#include <QMutexLocker>
#include <QStyleOption>
#include <QWidget>

void KeptStandardIcons::install()
{
    // A program without windows (a QCoreApplication) has no style to keep pictures for.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())
        || dynamic_cast<KeptStandardIcons *>(QApplication::style()))
        return;
    // The style in use stays underneath (the platform's, or the one the user chose).
    QApplication::setStyle(new KeptStandardIcons(QApplication::style()->name()));
}

QIcon KeptStandardIcons::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    // Some pictures point the other way from right to left; nothing else in the question changes them.
    const Qt::LayoutDirection direction = option ? option->direction
                                         : widget ? widget->layoutDirection()
                                                  : QGuiApplication::layoutDirection();
    const quint64 key = quint64(standardIcon) << 1 | (direction == Qt::RightToLeft ? 1 : 0);
    const QMutexLocker locker(&m_lock);
    auto known = m_icons.constFind(key);
    if (known == m_icons.constEnd())
        known = m_icons.insert(key, QProxyStyle::standardIcon(standardIcon, option, widget));
    return *known;
}
