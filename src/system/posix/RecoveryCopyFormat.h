#pragma once

#include "core/ports/RecoveryStore.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The bytes of a recovery copy. A base: the magic "\x89VLRCPY\n", the version (u32, 1), then one
// record holding the label and the whole text; after it the journal, one record per batch of edits
// with the label as it stands after them. A record is its length (u32), its payload and the payload's
// CRC-32 (u32), all integers little-endian, so a torn last record is told from damage.
class RecoveryCopyFormat
{
public:
    // What a sound copy gives back: its label and its text with every journal record applied.
    struct Content
    {
        RecoveryStore::Label label;
        QByteArray text;
    };

    // The largest copy read back (a larger one is not read at all), and the largest text it may rebuild: 256 MiB.
    static constexpr qint64 MaxBytes = qint64(256) << 20;

    // The file's start: magic, version and the base record.
    static QByteArray base(const RecoveryStore::Label &label, const QByteArray &text);
    // One journal record.
    static QByteArray journal(const RecoveryStore::Label &label, const QList<RecoveryStore::Edit> &edits);
    // The copy in bytes, read back; nothing when it is damaged (a bad magic, version, base or a
    // record before the last) or rebuilds more than MaxBytes. An incomplete or torn last record is left out.
    static std::optional<Content> read(const QByteArray &bytes);

    static quint32 crc32(const char *data, qsizetype size);
};
