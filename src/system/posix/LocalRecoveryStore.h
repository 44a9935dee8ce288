#pragma once

#include "core/ports/RecoveryStore.h"

#include <QString>

// The private copies of changed documents, kept as files in a folder of the user's own.
class LocalRecoveryStore : public RecoveryStore
{
public:
    explicit LocalRecoveryStore(const QString &folder);
    ~LocalRecoveryStore() override;

    // $XDG_STATE_HOME/velloran/recovery, or ~/.local/state/velloran/recovery where that is unset or relative.
    static QString defaultFolder();

    QString open() override;
    void keepText(int key, const Label &label, const QByteArray &text) override;
    void keepEdits(int key, const Label &label, const QList<Edit> &edits) override;
    void drop(int key) override;
    void close() override;
    QString takeFailure() override;
    QList<Found> leftBehind() override;
    void discard(const QStringList &ids) override;

private:
    QString m_folder;
};
