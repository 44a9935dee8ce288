#pragma once

#include "core/ports/RecoveryStore.h"

#include <QHash>
#include <QStringList>

// A recovery store in memory that records every call and keeps each copy as its calls build it.
class FakeRecoveryStore : public RecoveryStore
{
public:
    QString open() override;
    void keepText(int key, const Label &label, const QByteArray &text) override;
    void keepEdits(int key, const Label &label, const QList<Edit> &edits) override;
    void drop(int key) override;
    void close() override;
    QString takeFailure() override;
    QList<Found> leftBehind() override;
    void discard(const QStringList &ids) override;

    // Each call in order: "open", "text 1", "edits 1", "drop 1", "close", "left behind", "discard a b".
    QStringList calls;
    // The copies as the calls made them, by key, and the label each was last given.
    QHash<int, QByteArray> copies;
    QHash<int, Label> labels;
    QString refusal;           // what open() answers
    QStringList failures;      // what takeFailure() answers, one a call
    QList<Found> found;        // what leftBehind() lists
};
