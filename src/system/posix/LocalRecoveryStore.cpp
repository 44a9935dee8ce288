#include "LocalRecoveryStore.h"

#include <QDir>

LocalRecoveryStore::LocalRecoveryStore(const QString &folder) : m_folder(folder) {}

LocalRecoveryStore::~LocalRecoveryStore() = default;

QString LocalRecoveryStore::defaultFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/velloran/recovery");
}

QString LocalRecoveryStore::open()
{
    return {};
}

void LocalRecoveryStore::keepText(int, const Label &, const QByteArray &) {}

void LocalRecoveryStore::keepEdits(int, const Label &, const QList<Edit> &) {}

void LocalRecoveryStore::drop(int) {}

void LocalRecoveryStore::close() {}

QString LocalRecoveryStore::takeFailure()
{
    return {};
}

QList<RecoveryStore::Found> LocalRecoveryStore::leftBehind()
{
    return {};
}

void LocalRecoveryStore::discard(const QStringList &) {}
