// The recovery copies on real files in a temporary folder: their folder, modes, format, locks and syncs.
#include "system/posix/FileOutput.h"
#include "system/posix/LocalRecoveryStore.h"
#include "system/posix/RecoveryCopyFormat.h"
#include "system/posix/RecoveryFolder.h"
#include "system/posix/RecoveryWriter.h"
#include "EveryByte.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Label = RecoveryStore::Label;
using Edit = RecoveryStore::Edit;

// Adds line ends and trailing zero bytes to the full range, so that text handling which converts
// line ends or stops at a zero would show up as a difference.
QByteArray everyByte()
{
    return everyByteValue() + QByteArray("\r\n\r\n") + QByteArray(3, '\0');
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields a marker instead of an empty array, so it cannot pass
    // for a file that is merely empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Rewrites an existing file in place, which keeps its inode, owner and mode. Tests that damage a
// copy need this, since a changed mode would be a second fault. A new file gets its mode from the
// umask, so callers set it afterwards.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    // lstat looks at a link itself and not at its target. The mask keeps the permission bits along
    // with the set-id and sticky bits, and the value for a failed call equals no mode a test
    // expects.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

// Counts the syncs a store asks for, from whichever thread.
class CountingOutput : public FileOutput
{
public:
    int flush(int fd) override
    {
        // Counted before the real call, so a test that sees the number rise knows the sync was
        // asked for, not that it has finished.
        ++flushes;
        return FileOutput::flush(fd);
    }
    int flushData(int fd) override
    {
        ++dataFlushes;
        return FileOutput::flushData(fd);
    }
    std::atomic<int> flushes {0};
    std::atomic<int> dataFlushes {0};
};

// Refuses every write as a full disk would.
class FullOutput : public FileOutput
{
public:
    ssize_t writeAt(int, const char *, size_t, off_t) override
    {
        // Each refused write adds one, which lets a test wait until a given number of attempts has
        // been made.
        ++calls;
        errno = ENOSPC;
        return -1;
    }
    std::atomic<int> calls {0};
};

// Kills the child on every way out of a test, so that a failed check leaves no process holding the output.
struct ChildKiller
{
    // SIGKILL cannot be caught or ignored, and the wait then reaps the child so that no zombie
    // stays. The wait is skipped when kill fails, as it does when there is no such process.
    pid_t pid;
    ~ChildKiller()
    {
        if (::kill(pid, SIGKILL) == 0)
            ::waitpid(pid, nullptr, 0);
    }
};

// Writes the lowest byte first, whatever the machine's own order: the value 0x0102 in 4 bytes
// becomes 02 01 00 00.
void putNumber(QByteArray &out, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// A sound journal record inserting zeros that make the text exactly as large as a copy may rebuild,
// so the file is larger than a copy may be; sparse, so it costs no disk.
void appendHugeRecord(const QByteArray &path, qsizetype textSize)
{
    // Chosen so that the text and the inserted zeros add up to exactly MaxBytes. The rebuilt text
    // alone would thus be allowed, and the size of the file is what goes over.
    const quint64 zeros = quint64(RecoveryCopyFormat::MaxBytes - textSize);
    QByteArray head;
    head.append(char(2));
    putNumber(head, 0, 8);  // path
    putNumber(head, 0, 8);  // caption
    head.append(char(1));
    putNumber(head, 1, 8);  // one edit
    putNumber(head, 0, 8);
    putNumber(head, 0, 8);
    putNumber(head, zeros, 8);
    // The head is 50 bytes: two single bytes and six numbers of 8. The payload is these 50 bytes
    // followed by the zeros.
    const size_t payload = size_t(head.size()) + zeros;
    // calloc's fresh pages read as zeros without being kept in memory.
    char *whole = static_cast<char *>(std::calloc(payload, 1));
    QVERIFY(whole);
    std::memcpy(whole, head.constData(), size_t(head.size()));
    QByteArray sum;
    // The sum covers the head and all the zeros, but not the length in front. It has to be right,
    // or the copy would be turned down for a bad sum and the size would not be tested.
    putNumber(sum, RecoveryCopyFormat::crc32(whole, qsizetype(payload)), 4);
    std::free(whole);
    QByteArray length;
    putNumber(length, payload, 4);
    QFile file(QFile::decodeName(path));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The record goes behind what the file already holds, which must be a complete base without a
    // damaged end.
    QVERIFY(file.seek(file.size()));
    QVERIFY(file.write(length + head) > 0);
    // Seeking past the end and writing there leaves a hole that reads as zeros, matching the bytes
    // the sum was taken over.
    QVERIFY(file.seek(file.pos() + qint64(zeros)));
    QCOMPARE(file.write(sum), 4);
    file.close();
    // The base holds the text and more, and the record adds 4 + 50 + 4 bytes around its zeros, so
    // the total has to exceed MaxBytes. The file is closed first so that the size includes
    // buffered bytes.
    QVERIFY(QFileInfo(file).size() > RecoveryCopyFormat::MaxBytes);
}

// One label without a path and one whose path and caption are not pure ASCII, so that the encoded
// length differs from the number of characters.
const Label Untitled {QString(), QStringLiteral("Untitled1"), true};
const Label Named {QStringLiteral("/home/u/página.htm"), QStringLiteral("página.htm"), true};

} // namespace

class RecoveryStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt calls init() before each test and each data row. Replacing the directory removes the
        // previous one, so no row sees the files of another.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }
    void defaultFolderFollowsTheStateHome();
    void folderAndCopiesArePrivate();
    void readableFoldersAreMadePrivate();
    void unsafeFoldersAreRefused_data();
    void unsafeFoldersAreRefused();
    void linkAtACopysNameIsReplacedNotFollowed();
    void textAndJournalComeBackByteExact();
    void wholeTextReplacesTheJournal();
    void tornLastRecordIsLeftOut_data();
    void tornLastRecordIsLeftOut();
    void unsoundCopiesAreSkippedAndLeft_data();
    void unsoundCopiesAreSkippedAndLeft();
    void aLiveRunsCopiesAreNotOffered();
    void aGoneRunsLock_data();
    void aGoneRunsLock();
    void discardAndCloseLeaveNothing();
    void syncsGoThroughTheOutput();
    void journalSyncsWithinTwoSeconds_data();
    void journalSyncsWithinTwoSeconds();
    void firstFailureIsToldOnce();

private:
    // Three levels below the temporary directory and not created here: the store has to make them,
    // or a test plants something of its own in their place.
    QString folder() const { return m_dir->filePath(QStringLiteral("state/velloran/recovery")); }
    QString file(const QString &name) const { return folder() + QLatin1Char('/') + name; }
    // Hidden and System are included so that unexpected files, pipes and dangling links count as
    // well. Sorting by name makes two listings comparable.
    QStringList names() const { return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name); }
    QStringList copies() const { return names().filter(QStringLiteral(".copy")); }
    // A run that kept text under key 1 with these edits after it, then died without closing.
    void leaveCopy(const Label &label, const QByteArray &text, const QList<QList<Edit>> &batches = {});
    std::optional<QTemporaryDir> m_dir;
};

// The store is destroyed without close(), which is how a run that died is imitated: its copies and
// lock stay in the folder. Callers read the files as soon as this returns, so they count on the
// destructor having finished the queued writes.
void RecoveryStoreTest::leaveCopy(const Label &label, const QByteArray &text, const QList<QList<Edit>> &batches)
{
    LocalRecoveryStore store(folder());
    QCOMPARE(store.open(), QString());
    store.keepText(1, label, text);
    for (const QList<Edit> &edits : batches)
        store.keepEdits(1, label, edits);
}

void RecoveryStoreTest::defaultFolderFollowsTheStateHome()
{
    const QByteArray old = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/somewhere/state");
    QCOMPARE(LocalRecoveryStore::defaultFolder(), QStringLiteral("/somewhere/state/velloran/recovery"));
    // A relative path in this variable is to be ignored, as the XDG rules ask, so the result is
    // the same as with the variable unset.
    qputenv("XDG_STATE_HOME", "relative/state");
    QCOMPARE(LocalRecoveryStore::defaultFolder(), QDir::homePath() + QStringLiteral("/.local/state/velloran/recovery"));
    qunsetenv("XDG_STATE_HOME");
    QCOMPARE(LocalRecoveryStore::defaultFolder(), QDir::homePath() + QStringLiteral("/.local/state/velloran/recovery"));
    // qgetenv returns a null array for an unset variable and an empty one for an empty value. Only
    // a variable that was set is put back; otherwise it is already unset, as it was.
    if (!old.isNull())
        qputenv("XDG_STATE_HOME", old);
}

void RecoveryStoreTest::folderAndCopiesArePrivate()
{
    // With no mask, the modes checked below must come from the store itself. Under a mask of 077 a
    // file created with 0666 would also end up as 0600 and the test would prove nothing.
    const mode_t oldMask = ::umask(0);
    leaveCopy(Untitled, "text", {{{4, 0, "!"}}});
    ::umask(oldMask);
    QCOMPARE(modeOf(folder()), mode_t(0700));
    QCOMPARE(modeOf(m_dir->filePath(QStringLiteral("state/velloran"))), mode_t(0700));
    QCOMPARE(modeOf(m_dir->filePath(QStringLiteral("state"))), mode_t(0700));
    const QStringList all = names();
    QCOMPARE(all.size(), 2);  // the copy and the run's lock
    for (const QString &name : all)
        QCOMPARE(modeOf(file(name)), mode_t(0600));
}

// Folders that others can only read are tightened and used, in contrast to folders they can write,
// which the next test expects to be refused.
void RecoveryStoreTest::readableFoldersAreMadePrivate()
{
    // Made by hand as 0755: others could list the names of the copies.
    for (const char *made : {"state", "state/velloran", "state/velloran/recovery"})
        QCOMPARE(::mkdir(QFile::encodeName(m_dir->filePath(QLatin1String(made))).constData(), 0755), 0);
    leaveCopy(Untitled, "text", {});
    QCOMPARE(modeOf(folder()), mode_t(0700));
    QCOMPARE(modeOf(m_dir->filePath(QStringLiteral("state/velloran"))), mode_t(0700));
}

// The text of a row is also its instruction: an octal number is the mode for the folder, and
// "upper " in front applies it to the folder above. The row with another owner changes the owner
// to 65534, which needs root privileges.
void RecoveryStoreTest::unsafeFoldersAreRefused_data()
{
    QTest::addColumn<QString>("plant");
    QTest::newRow("folder is a link") << QStringLiteral("link");
    QTest::newRow("folder above is a link") << QStringLiteral("upper link");
    QTest::newRow("folder others may write") << QStringLiteral("0777");
    QTest::newRow("folder its group may write") << QStringLiteral("0770");
    QTest::newRow("folder above others may write") << QStringLiteral("upper 0757");
    QTest::newRow("another user's folder") << QStringLiteral("other owner");
    QTest::newRow("a file") << QStringLiteral("file");
}

void RecoveryStoreTest::unsafeFoldersAreRefused()
{
    QFETCH(QString, plant);
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QByteArray upper = QFile::encodeName(m_dir->filePath(QStringLiteral("state/velloran")));
    const QByteArray target = QFile::encodeName(folder());
    // Makes only the upper folder. What stands at the folder's own name is left to the branches
    // below.
    QVERIFY(QDir().mkpath(QString::fromUtf8(upper)));
    if (plant == QLatin1StringView("link")) {
        QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), target.constData()), 0);
    } else if (plant == QLatin1StringView("upper link")) {
        QVERIFY(QDir().rmdir(QString::fromUtf8(upper)));
        // The folder behind the link is complete and private, so the link in the path is the one
        // thing left to object to.
        QVERIFY(QDir().mkpath(elsewhere + QStringLiteral("/recovery")));
        ::chmod(QFile::encodeName(elsewhere + QStringLiteral("/recovery")).constData(), 0700);
        QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), upper.constData()), 0);
    } else if (plant == QLatin1StringView("file")) {
        writeFile(folder(), "not a folder");
    } else {
        // A sound folder comes first and then gets a single fault. For "upper 0757" the six
        // characters of "upper " are cut off and 0757 is read as octal.
        QCOMPARE(::mkdir(target.constData(), 0700), 0);
        if (plant == QLatin1StringView("other owner"))
            QCOMPARE(::chown(target.constData(), 65534, 65534), 0);
        else if (plant.startsWith(QLatin1StringView("upper")))
            QCOMPARE(::chmod(upper.constData(), mode_t(plant.mid(6).toUInt(nullptr, 8))), 0);
        else
            QCOMPARE(::chmod(target.constData(), mode_t(plant.toUInt(nullptr, 8))), 0);
    }
    {
        LocalRecoveryStore store(folder());
        const QString reason = store.open();
        QVERIFY2(!reason.isEmpty(), qPrintable(plant));
        // After a refusal the other calls must do nothing. The reason was given by open(), so
        // takeFailure() has nothing to add.
        store.keepText(1, Untitled, "text");
        store.close();
        QCOMPARE(store.takeFailure(), QString());
        QVERIFY(store.leftBehind().isEmpty());
    }
    // Nothing was kept anywhere the names lead.
    QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList());
    // This folder exists only in the row with the upper link; elsewhere the listing of a missing
    // folder is empty and the check passes by itself.
    QCOMPARE(QDir(elsewhere + QStringLiteral("/recovery")).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Skipped where the name is a link or a file. With the upper link the last part of the path is
    // a real folder, so it is looked into there too.
    if (QFileInfo(folder()).isDir() && !QFileInfo(folder()).isSymLink())
        QCOMPARE(names(), QStringList());
}

void RecoveryStoreTest::linkAtACopysNameIsReplacedNotFollowed()
{
    const QString outside = m_dir->filePath(QStringLiteral("outside.htm"));
    writeFile(outside, "the user's page");
    LocalRecoveryStore store(folder());
    QCOMPARE(store.open(), QString());
    // Straight after open() the lock is the only entry, and its name reveals the run's. Cutting
    // the 5 characters of ".lock" and adding ".1.copy" gives the name key 1 will use: run-x.lock
    // leads to run-x.1.copy.
    const QString lock = names().value(0);
    QVERIFY(lock.endsWith(QLatin1StringView(".lock")));
    const QString copy = lock.chopped(5) + QStringLiteral(".1.copy");
    QCOMPARE(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(file(copy)).constData()), 0);
    store.keepText(1, Untitled, "typed");
    // Waits, as the text is written in the background. isFile() follows links and would be true
    // from the start, so the check that it is no link is what proves the replacement.
    QTRY_VERIFY(QFileInfo(file(copy)).isFile() && !QFileInfo(file(copy)).isSymLink());
    QCOMPARE(readFile(outside), QByteArray("the user's page"));
}

void RecoveryStoreTest::textAndJournalComeBackByteExact()
{
    // Every byte value in the text, in what is inserted, and a label of more than ASCII.
    QList<QList<Edit>> batches;
    QByteArray expected = everyByte();
    for (int i = 0; i < 256; i += 32) {
        // Positions refer to the text as the edits before have left it, not to the original. Each
        // of the 8 batches puts 32 bytes in place of 3 and then removes the first byte, so the
        // text grows by 28 each time, and the expected text is changed in the same order.
        const Edit edit {qsizetype(i), 3, everyByte().mid(i, 32)};
        batches.append({edit, Edit {0, 1, {}}});
        expected.replace(edit.position, edit.removed, edit.inserted);
        expected.remove(0, 1);
    }
    // The modified flag is false here, unlike in the shared labels, so a reader that simply
    // assumed true would be caught.
    const Label label {Named.filePath, Named.caption, false};
    leaveCopy(label, everyByte(), batches);
    LocalRecoveryStore next(folder());
    QCOMPARE(next.open(), QString());
    const QList<RecoveryStore::Found> found = next.leftBehind();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].text, expected);
    QCOMPARE(found[0].label.filePath, label.filePath);
    QCOMPARE(found[0].label.caption, label.caption);
    QCOMPARE(found[0].label.modified, false);
    QCOMPARE(found[0].id, copies().value(0));
}

void RecoveryStoreTest::wholeTextReplacesTheJournal()
{
    {
        LocalRecoveryStore store(folder());
        QCOMPARE(store.open(), QString());
        store.keepText(1, Untitled, "first");
        store.keepEdits(1, Untitled, {{5, 0, " and more"}});
        store.keepText(1, Named, "second");
        store.keepEdits(1, Named, {{6, 0, "!"}});
        store.keepText(2, Untitled, "other");
    }
    QCOMPARE(copies().size(), 2);
    const QString one = copies().filter(QStringLiteral(".1.copy")).value(0);
    // The size equals one base plus one journal record, which shows that "first" and its edit are
    // gone from the file and not just skipped when reading.
    QCOMPARE(readFile(file(one)).size(),
             RecoveryCopyFormat::base(Named, "second").size() + RecoveryCopyFormat::journal(Named, {{6, 0, "!"}}).size());
    QList<RecoveryStore::Found> found = LocalRecoveryStore(folder()).leftBehind();
    // The order of the list is not relied upon. Both ids start with the same run name, so sorting
    // puts key 1 before key 2.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].text, QByteArray("second!"));
    QCOMPARE(found[0].label.caption, Named.caption);
    QCOMPARE(found[1].text, QByteArray("other"));
}

// A record ends with its inserted bytes and a 4-byte sum. Cutting 7 therefore removes the sum and
// 3 bytes of payload, while cutting all but 2 bytes of the record leaves half of its 4-byte
// length.
void RecoveryStoreTest::tornLastRecordIsLeftOut_data()
{
    QTest::addColumn<int>("cut");     // bytes cut from the end
    QTest::addColumn<int>("flipped"); // a byte flipped this far from the end, or 0
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("last byte of its sum cut") << 1 << 0 << QByteArray("ab");
    QTest::newRow("its sum cut") << 4 << 0 << QByteArray("ab");
    QTest::newRow("inside its payload") << 7 << 0 << QByteArray("ab");
    QTest::newRow("only part of its length") << int(RecoveryCopyFormat::journal(Untitled, {{2, 0, "c"}}).size()) - 2 << 0
                                             << QByteArray("ab");
    QTest::newRow("its last byte wrong") << 0 << 1 << QByteArray("ab");
    QTest::newRow("inserted byte wrong") << 0 << 6 << QByteArray("ab");
    QTest::newRow("nothing wrong") << 0 << 0 << QByteArray("abc");
}

void RecoveryStoreTest::tornLastRecordIsLeftOut()
{
    QFETCH(int, cut);
    QFETCH(int, flipped);
    QFETCH(QByteArray, text);
    // Base "a" with two records that make it "ab" and then "abc". Losing the last record must
    // still give back "ab", since a run may die in the middle of a write.
    leaveCopy(Untitled, "a", {{{1, 0, "b"}}, {{2, 0, "c"}}});
    const QString copy = file(copies().value(0));
    QByteArray bytes = readFile(copy);
    bytes.chop(cut);
    if (flipped)
        bytes[bytes.size() - flipped] = char(bytes[bytes.size() - flipped] ^ 0x20);
    writeFile(copy, bytes);
    const QList<RecoveryStore::Found> found = LocalRecoveryStore(folder()).leftBehind();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].text, text);
}

// Unlike a damaged end, these faults rule out the whole copy. The number after "flip" is the
// offset in the file of the byte to change.
void RecoveryStoreTest::unsoundCopiesAreSkippedAndLeft_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("magic") << QStringLiteral("flip 0");
    QTest::newRow("version") << QStringLiteral("flip 9");
    QTest::newRow("base length") << QStringLiteral("flip 12");
    QTest::newRow("base label") << QStringLiteral("flip 30");
    QTest::newRow("base text") << QStringLiteral("flip 60");
    QTest::newRow("base sum") << QStringLiteral("flip base end");
    QTest::newRow("a record before the last") << QStringLiteral("flip first record");
    QTest::newRow("cut inside the base") << QStringLiteral("cut base");
    QTest::newRow("an edit out of the text") << QStringLiteral("edit out of range");
    QTest::newRow("too large") << QStringLiteral("too large");
    QTest::newRow("a link to a sound copy") << QStringLiteral("link");
    QTest::newRow("another user's") << QStringLiteral("other owner");
    QTest::newRow("others may read it") << QStringLiteral("0644");
    QTest::newRow("a pipe") << QStringLiteral("fifo");
}

void RecoveryStoreTest::unsoundCopiesAreSkippedAndLeft()
{
    QFETCH(QString, fault);
    const QByteArray text = everyByte();
    const QList<Edit> edits {{0, 0, "x"}};
    // The store writes this copy itself, so its sums are right and only the position is wrong. An
    // insertion at text.size() would be a valid append; one further is outside.
    if (fault == QLatin1StringView("edit out of range"))
        leaveCopy(Untitled, text, {{{text.size() + 1, 0, "x"}}});
    else
        leaveCopy(Untitled, text, {edits, edits});
    const QString copy = file(copies().value(0));
    const QByteArray path = QFile::encodeName(copy);
    QByteArray bytes = readFile(copy);
    const qsizetype baseEnd = RecoveryCopyFormat::base(Untitled, text).size();
    if (fault.startsWith(QLatin1StringView("flip"))) {
        const QString where = fault.mid(5);
        // "base end" is the last byte of the base's sum. "first record" skips the record's 4-byte
        // length and lands in its payload, so the length stays right and the record after it can
        // still be found.
        const qsizetype at = where == QLatin1StringView("base end") ? baseEnd - 1
                           : where == QLatin1StringView("first record") ? baseEnd + 6
                                                                        : where.toLongLong();
        bytes[at] = char(bytes[at] ^ 0x01);
        writeFile(copy, bytes);
    } else if (fault == QLatin1StringView("cut base")) {
        bytes.truncate(baseEnd - 1);
        writeFile(copy, bytes);
    } else if (fault == QLatin1StringView("too large")) {
        writeFile(copy, bytes.left(baseEnd));
        appendHugeRecord(path, text.size());
    } else if (fault == QLatin1StringView("link")) {
        // The real file moves out of the folder with its contents, owner and mode intact, so being
        // reached through a link is its only fault.
        const QString sound = m_dir->filePath(QStringLiteral("sound.copy"));
        QVERIFY(QFile::rename(copy, sound));
        QCOMPARE(::symlink(QFile::encodeName(sound).constData(), path.constData()), 0);
    } else if (fault == QLatin1StringView("other owner")) {
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    } else if (fault == QLatin1StringView("0644")) {
        QCOMPARE(::chmod(path.constData(), 0644), 0);
    } else if (fault == QLatin1StringView("fifo")) {
        QVERIFY(QFile::remove(copy));
        // Nobody writes to this pipe, so a store that opened it for reading in blocking mode would
        // hang here and not just fail.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    }
    struct stat before {};
    QCOMPARE(::lstat(path.constData(), &before), 0);
    // The pipe is not read for the same reason: the test itself would block.
    const QByteArray kept = fault == QLatin1StringView("fifo") ? QByteArray() : readFile(copy);
    LocalRecoveryStore store(folder());
    QCOMPARE(store.open(), QString());
    const QList<RecoveryStore::Found> found = store.leftBehind();
    QVERIFY2(found.isEmpty(), qPrintable(fault));
    struct stat after {};
    QCOMPARE(::lstat(path.constData(), &after), 0);
    // The same inode and size show that the file was neither replaced nor shortened. For the link
    // row lstat describes the link, so the link itself must still be there.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    if (fault != QLatin1StringView("fifo"))
        QCOMPARE(readFile(copy), kept);
}

void RecoveryStoreTest::aLiveRunsCopiesAreNotOffered()
{
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    // Forked before this test creates a store of its own. The lock has to be held by another
    // process for the copies to count as those of a live run.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Another running instance: it keeps a copy and holds its lock until it is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(ready[0]);
        // The child leaves through _exit so that it does not run the test program's own clean-up.
        // It reports through the pipe only once its copy is visible in the folder.
        LocalRecoveryStore store(folder());
        if (!store.open().isEmpty())
            ::_exit(3);
        store.keepText(1, Untitled, "the other run's text");
        while (QDir(folder()).entryList({QStringLiteral("*.copy")}, QDir::Files).isEmpty())
            ::usleep(1000);
        (void)::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    const ChildKiller killer {child};
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own writing end by now. If the child gives up early, the read
    // returns 0 and the check fails instead of waiting for ever.
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
    ::close(ready[0]);
    const QStringList before = names();
    {
        LocalRecoveryStore store(folder());
        QCOMPARE(store.open(), QString());
        QVERIFY(store.leftBehind().isEmpty());
        // Discarding by name must have no effect either while the other run lives. Afterwards the
        // listing is the same as before, which also shows that this store took its own lock away.
        store.discard(copies());
        store.close();
    }
    QCOMPARE(names(), before);
    QCOMPARE(::kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting makes sure the process is gone, and its lock with it, before the folder is looked at
    // again. WIFSIGNALED tells the kill from an early exit with a status.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    const QList<RecoveryStore::Found> found = LocalRecoveryStore(folder()).leftBehind();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].text, QByteArray("the other run's text"));
}

// A missing lock still lets the copies be offered, while a lock that is a link or belongs to
// someone else does not. The owner row needs root privileges to set up.
void RecoveryStoreTest::aGoneRunsLock_data()
{
    QTest::addColumn<QString>("plant");
    QTest::addColumn<bool>("offered");
    QTest::newRow("as it was left") << QString() << true;
    QTest::newRow("removed") << QStringLiteral("removed") << true;
    QTest::newRow("a link") << QStringLiteral("link") << false;
    QTest::newRow("another user's") << QStringLiteral("other owner") << false;
}

void RecoveryStoreTest::aGoneRunsLock()
{
    QFETCH(QString, plant);
    QFETCH(bool, offered);
    leaveCopy(Untitled, "left");
    const QString lock = names().filter(QStringLiteral(".lock")).value(0);
    const QByteArray path = QFile::encodeName(file(lock));
    if (!plant.isEmpty())
        QVERIFY(QFile::remove(file(lock)));
    if (plant == QLatin1StringView("link")) {
        const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere.lock"));
        writeFile(elsewhere, QByteArray());
        // The target has the right mode and owner, so the link remains the only thing wrong.
        QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), 0600), 0);
        QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), path.constData()), 0);
    } else if (plant == QLatin1StringView("other owner")) {
        writeFile(file(lock), QByteArray());
        QCOMPARE(::chmod(path.constData(), 0600), 0);
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    }
    const QStringList before = names();
    LocalRecoveryStore store(folder());
    QCOMPARE(store.open(), QString());
    const QList<RecoveryStore::Found> found = store.leftBehind();
    QCOMPARE(found.size(), offered ? 1 : 0);
    store.close();
    if (offered)
        QCOMPARE(found[0].text, QByteArray("left"));
    // Whatever was planted must stay, and nothing new may remain: neither this run's lock after
    // close() nor a fresh lock for the run that is gone. Removal may lag behind, hence the waiting
    // compare.
    QTRY_COMPARE(names(), before);
}

void RecoveryStoreTest::discardAndCloseLeaveNothing()
{
    {
        LocalRecoveryStore gone(folder());
        QCOMPARE(gone.open(), QString());
        gone.keepText(1, Untitled, "one");
        gone.keepText(2, Named, "two");
    }
    // Two copies and the one lock they share.
    QCOMPARE(names().size(), 3);
    {
        LocalRecoveryStore store(folder());
        QCOMPARE(store.open(), QString());
        const QList<RecoveryStore::Found> found = store.leftBehind();
        QCOMPARE(found.size(), 2);
        // This run keeps text of its own under key 7 while it handles the old copies, and closing
        // must remove that too.
        store.keepText(7, Untitled, "this run's");
        store.keepEdits(7, Untitled, {{0, 0, ">"}});
        store.discard({found[0].id});
        // Ids are plain strings, so one that points out of the folder and one that names a lock
        // are passed in as well. Neither may upset the discards around them.
        store.discard({QStringLiteral("../escape.copy"), QStringLiteral("run-x.lock")});
        store.keepText(8, Untitled, "dropped");
        store.drop(8);
        // The first run's other copy and its lock stay while that copy does.
        QTRY_COMPARE(names().filter(found[0].id).size(), 0);
        // Still one and not two: this run's own copy under key 7 is never counted as left behind.
        QCOMPARE(store.leftBehind().size(), 1);
        store.discard({found[1].id});
        store.close();
    }
    // The copy under key 7 and this run's lock go with close(), and the old run's lock goes once
    // its last copy is discarded.
    QCOMPARE(names(), QStringList());
}

void RecoveryStoreTest::syncsGoThroughTheOutput()
{
    CountingOutput output;
    LocalRecoveryStore store(folder(), output);
    QCOMPARE(store.open(), QString());
    store.keepText(1, Untitled, "text");
    // The copy, then the folder its new name is in.
    QTRY_COMPARE(output.flushes.load(), 2);
    // A whole text gets full syncs because a new name has to last as well. The edit that follows
    // extends an existing file, so one data sync is enough and the count of full syncs stays at 2.
    QCOMPARE(output.dataFlushes.load(), 0);
    store.keepEdits(1, Untitled, {{4, 0, "!"}});
    QTRY_COMPARE(output.dataFlushes.load(), 1);
    QCOMPARE(output.flushes.load(), 2);
}

void RecoveryStoreTest::journalSyncsWithinTwoSeconds_data()
{
    QTest::addColumn<QList<int>>("changes");  // when each batch of edits came, in ms
    QTest::newRow("one change") << QList<int> {0};
    QTest::newRow("a pause after two") << QList<int> {0, 150, 2000};
    // Changes at 0, 120, 240 and so on up to 4920 ms: with no longer gap between them, a writer
    // that waited only for a pause would not sync until the end.
    QTest::newRow("typing without a pause") << [] {
        QList<int> times;
        for (int t = 0; t < 5000; t += 120)
            times.append(t);
        return times;
    }();
    QTest::newRow("bursts") << QList<int> {0, 10, 20, 500, 510, 1900, 1901, 1950, 4000};
}

void RecoveryStoreTest::journalSyncsWithinTwoSeconds()
{
    QFETCH(QList<int>, changes);
    CountingOutput output;
    // Uses the writer directly, without the store around it, so that the test can supply the time
    // itself.
    const RecoveryFolder place(QFile::encodeName(folder()), true);
    QVERIFY(place.isOpen());
    RecoveryWriter writer(place.folder(), "run-test", output);
    writer.keepText(1, Untitled, "");
    // Each change must be synced by 2 s after it; a change with another after it within the quiet
    // time is not synced alone.
    QList<int> pending;
    int syncs = 0;
    // Time is simulated one millisecond at a time, so several seconds pass without waiting. The
    // extra 3000 leave room for the last change to be synced.
    for (int now = 0; now <= changes.last() + 3000; ++now) {
        if (changes.contains(now)) {
            writer.keepEdits(1, Untitled, {{0, 0, "x"}}, now);
            pending.append(now);
        }
        writer.sync(now);
        if (output.dataFlushes.load() > syncs) {
            syncs = output.dataFlushes.load();
            // A sync covers the journal up to that moment, so every change still waiting is done
            // with.
            pending.clear();
        }
        // The limit is strict: a change made at 0 must have been synced by the step for 1999.
        for (const int change : pending)
            QVERIFY2(now - change < 2000, qPrintable(QStringLiteral("change at %1 not synced at %2").arg(change).arg(now)));
    }
    QVERIFY(pending.isEmpty());
    QVERIFY(syncs <= changes.size());
    // After a single change the many later calls to sync() must find nothing to do, so the count
    // stays at exactly one.
    if (changes == QList<int> {0})
        QCOMPARE(syncs, 1);
}

void RecoveryStoreTest::firstFailureIsToldOnce()
{
    FullOutput output;
    LocalRecoveryStore store(folder(), output);
    QCOMPARE(store.open(), QString());
    QCOMPARE(store.takeFailure(), QString());
    store.keepText(1, Untitled, "text");
    store.keepText(2, Untitled, "more");
    QString failure;
    // takeFailure() hands the message over and forgets it, so each poll adds its result instead of
    // replacing it. If the second failed text were reported too, it would be appended and the
    // comparison below would fail.
    QTRY_VERIFY(!(failure += store.takeFailure()).isEmpty());
    QCOMPARE(failure, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    store.keepText(3, Untitled, "again");
    // Waiting for the third attempt shows that the store goes on trying after a failure, and that
    // the silence checked next is not just a write that has yet to happen.
    QTRY_COMPARE(output.calls.load(), 3);
    QCOMPARE(store.takeFailure(), QString());
    // A failed write must not leave a file under a copy's name, where the next start could take it
    // for one.
    QVERIFY(copies().isEmpty());
}

QTEST_GUILESS_MAIN(RecoveryStoreTest)
#include "tst_recovery_store.moc"
