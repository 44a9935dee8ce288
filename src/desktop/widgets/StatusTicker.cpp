/*
 * Compares each new reading of the clock and lock keys with the one stored before, and emits
 * changed() only when something shown would differ.
 */
#include "StatusTicker.h"

#include <QDateTime>
#include <QLocale>

StatusTicker::StatusTicker(const KeyLockState &locks, QObject *parent) : QObject(parent), m_lockState(locks)
{
    poll();
    // Often enough that a lock key shows its new state at once, and a minute turns on time.
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &StatusTicker::poll);
    m_timer.start();
}

void StatusTicker::poll()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    const QString time = locale.toString(now.time(), QLocale::ShortFormat);
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    const std::optional<KeyLockState::Locks> locks = m_lockState.read();
    // Two failed reads count as equal; the fields are compared only when both readings hold a
    // value.
    const bool sameLocks = locks.has_value() == m_locks.has_value()
                           && (!locks || (locks->caps == m_locks->caps && locks->num == m_locks->num));
    if (time == m_time && date == m_date && sameLocks)
        return;
    m_time = time;
    m_date = date;
    // Stored before the signal, so slots read the new values.
    m_locks = locks;
    emit changed();
}
