#pragma once

#include "core/ports/KeyLockState.h"

#include <QObject>
#include <QString>
#include <QTimer>

// The one clock and lock-key poll that every document window's status bar follows.
class StatusTicker : public QObject
{
    Q_OBJECT

public:
    explicit StatusTicker(const KeyLockState &locks, QObject *parent = nullptr);

    QString time() const { return m_time; }
    QString date() const { return m_date; }
    std::optional<KeyLockState::Locks> locks() const { return m_locks; }

signals:
    void changed();

private:
    void poll();

    const KeyLockState &m_lockState;
    QTimer m_timer;
    QString m_time;
    QString m_date;
    std::optional<KeyLockState::Locks> m_locks;
};
