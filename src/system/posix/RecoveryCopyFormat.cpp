/*
 * Builds the bytes of a copy and reads them back, checking them on the way in. base() and
 * journal() fill a payload with the put helpers and frame it with a length and a checksum. read()
 * goes the other way with the take helpers, which move a shared position forward through the
 * bytes: first the base record, then each journal record in file order, replayed onto the text. A
 * change to what one side writes must be matched on the other.
 */
#include "RecoveryCopyFormat.h"

#include <array>

namespace {

constexpr char Magic[] = "\x89VLRCPY\n";
// Leaves out the terminating zero of the literal, so 8 bytes remain.
constexpr qsizetype MagicSize = sizeof Magic - 1;
constexpr quint32 Version = 1;
constexpr quint8 TextKind = 1;
constexpr quint8 EditsKind = 2;

void putNumber(QByteArray &out, quint64 value, int size)
{
    // Lowest byte first, whatever the machine's own order: 258 in 4 bytes becomes 02 01 00 00.
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

void putBytes(QByteArray &out, const QByteArray &bytes)
{
    putNumber(out, quint64(bytes.size()), 8);
    out.append(bytes);
}

void putLabel(QByteArray &out, const RecoveryStore::Label &label)
{
    putBytes(out, label.filePath.toUtf8());
    putBytes(out, label.caption.toUtf8());
    out.append(char(label.modified ? 1 : 0));
}

QByteArray framed(const QByteArray &payload)
{
    QByteArray out;
    out.reserve(payload.size() + 8);
    // Length and checksum add 8 bytes, and neither counts in the length: a payload of 10 bytes is
    // stored with length 10 and takes 18.
    putNumber(out, quint64(payload.size()), 4);
    out.append(payload);
    putNumber(out, RecoveryCopyFormat::crc32(payload.constData(), payload.size()), 4);
    return out;
}

// Reading: each take fails (false) where the bytes run out, so no length is trusted past the end.
bool takeNumber(const QByteArray &in, qsizetype &at, int size, quint64 &value)
{
    if (in.size() - at < size)
        return false;
    value = 0;
    // The cast to quint8 stops a byte of 0x80 or more from being sign-extended over the higher
    // bits.
    for (int i = 0; i < size; ++i)
        value |= quint64(quint8(in[at + i])) << (8 * i);
    at += size;
    return true;
}

bool takeBytes(const QByteArray &in, qsizetype &at, QByteArray &bytes)
{
    quint64 size = 0;
    // Compares with what is left instead of adding to at, so a huge stored length cannot wrap
    // round and pass.
    if (!takeNumber(in, at, 8, size) || size > quint64(in.size() - at))
        return false;
    bytes = in.mid(at, qsizetype(size));
    at += qsizetype(size);
    return true;
}

bool takeLabel(const QByteArray &in, qsizetype &at, RecoveryStore::Label &label)
{
    QByteArray path;
    QByteArray caption;
    quint64 modified = 0;
    // A modified byte other than 0 or 1 makes the label unsound.
    if (!takeBytes(in, at, path) || !takeBytes(in, at, caption) || !takeNumber(in, at, 1, modified) || modified > 1)
        return false;
    label = {QString::fromUtf8(path), QString::fromUtf8(caption), modified == 1};
    return true;
}

enum class Framing { Sound, Torn, Damaged };

// The record at `at`, into payload: torn when it runs past the end or fails its sum as the last
// thing in the file, damaged when it fails its sum with more after it.
Framing takeRecord(const QByteArray &in, qsizetype &at, QByteArray &payload)
{
    quint64 size = 0;
    // Works on a copy of the position, so at moves only past a sound record.
    qsizetype start = at;
    // The 4 bytes of the sum must fit as well: with 13 bytes left, a length of 10 needs 14 and is
    // torn. The length has at most 32 bits, so adding 4 cannot overflow.
    if (!takeNumber(in, start, 4, size) || size + 4 > quint64(in.size() - start))
        return Framing::Torn;
    payload = in.mid(start, qsizetype(size));
    qsizetype end = start + qsizetype(size);
    quint64 sum = 0;
    // Cannot fail, as the test above left room for the sum.
    takeNumber(in, end, 4, sum);
    if (sum != RecoveryCopyFormat::crc32(payload.constData(), payload.size()))
        return end == in.size() ? Framing::Torn : Framing::Damaged;
    at = end;
    return Framing::Sound;
}

// Changes content as it goes, so after false the text may be half edited and must be thrown away,
// as read() does.
bool applyEdits(const QByteArray &payload, RecoveryCopyFormat::Content &content)
{
    qsizetype at = 0;
    quint64 kind = 0;
    quint64 count = 0;
    if (!takeNumber(payload, at, 1, kind) || kind != EditsKind || !takeLabel(payload, at, content.label)
        || !takeNumber(payload, at, 8, count))
        return false;
    for (quint64 i = 0; i < count; ++i) {
        quint64 position = 0;
        quint64 removed = 0;
        QByteArray inserted;
        if (!takeNumber(payload, at, 8, position) || !takeNumber(payload, at, 8, removed)
            || !takeBytes(payload, at, inserted))
            return false;
        // Measured afresh for each edit, since a position refers to the text the earlier edits
        // left. In a text of 10, position 8 may remove 2 but not 3. Testing position first keeps
        // the subtraction from going below zero.
        const quint64 size = quint64(content.text.size());
        if (position > size || removed > size - position
            || size - removed + quint64(inserted.size()) > quint64(RecoveryCopyFormat::MaxBytes))
            return false;
        content.text.replace(qsizetype(position), qsizetype(removed), inserted);
    }
    // Bytes left over after the last edit also make the record unsound.
    return at == payload.size();
}

} // namespace

quint32 RecoveryCopyFormat::crc32(const char *data, qsizetype size)
{
    // Built once, on the first call; each entry is the effect of one byte value, so the loop below
    // takes a byte per step instead of a bit.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries {};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? 0xedb88320u ^ (value >> 1) : value >> 1;
            entries[i] = value;
        }
        return entries;
    }();
    quint32 sum = 0xffffffffu;
    for (qsizetype i = 0; i < size; ++i)
        sum = table[(sum ^ quint8(data[i])) & 0xff] ^ (sum >> 8);
    return sum ^ 0xffffffffu;
}

QByteArray RecoveryCopyFormat::base(const RecoveryStore::Label &label, const QByteArray &text)
{
    QByteArray payload;
    payload.reserve(text.size() + 64);
    payload.append(char(TextKind));
    putLabel(payload, label);
    putBytes(payload, text);
    QByteArray out(Magic, MagicSize);
    putNumber(out, Version, 4);
    return out + framed(payload);
}

QByteArray RecoveryCopyFormat::journal(const RecoveryStore::Label &label, const QList<RecoveryStore::Edit> &edits)
{
    QByteArray payload;
    payload.append(char(EditsKind));
    putLabel(payload, label);
    // The count may be 0: such a record changes no text but still replaces the label.
    putNumber(payload, quint64(edits.size()), 8);
    for (const RecoveryStore::Edit &edit : edits) {
        putNumber(payload, quint64(edit.position), 8);
        putNumber(payload, quint64(edit.removed), 8);
        putBytes(payload, edit.inserted);
    }
    return framed(payload);
}

std::optional<RecoveryCopyFormat::Content> RecoveryCopyFormat::read(const QByteArray &bytes)
{
    qsizetype at = MagicSize;
    quint64 version = 0;
    // The magic is tested first, which also proves that at lies within the bytes. The version
    // fills bytes 8 to 11, and the base record starts at 12.
    if (!bytes.startsWith(QByteArray(Magic, MagicSize)) || !takeNumber(bytes, at, 4, version)
        || version != Version)
        return std::nullopt;
    QByteArray payload;
    Content content;
    qsizetype inside = 0;
    quint64 kind = 0;
    // The base is written whole before the copy gets its name: any fault in it is damage.
    if (takeRecord(bytes, at, payload) != Framing::Sound || !takeNumber(payload, inside, 1, kind) || kind != TextKind
        || !takeLabel(payload, inside, content.label) || !takeBytes(payload, inside, content.text)
        || inside != payload.size())
        return std::nullopt;
    while (at < bytes.size()) {
        const Framing framing = takeRecord(bytes, at, payload);
        // at has not moved past a torn record, so the loop must end here; the text from the sound
        // records before it is kept.
        if (framing == Framing::Torn)
            break;
        if (framing == Framing::Damaged || !applyEdits(payload, content))
            return std::nullopt;
    }
    return content;
}
