// A run killed with SIGKILL while it writes its recovery copies, at a table of moments: the next run
// gets back the text as it stood after the last journal write the system took, byte for byte.
#include "system/posix/FileOutput.h"
#include "system/posix/LocalRecoveryStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qsizetype BigSize = 8 << 20;

// Tells the test, through a pipe, of each write the system has taken ('w'), each sync of a whole copy
// or the folder ('s'), each sync of a journal ('f'), and the start of writing a whole large copy ('b').
// Where held, the first journal sync or large write waits, once it has begun, until let go.
class TellingOutput : public FileOutput
{
public:
    explicit TellingOutput(int pipe) : m_pipe(pipe) {}
    ssize_t writeAt(int fd, const char *data, size_t count, off_t offset) override
    {
        if (count >= size_t(BigSize)) {
            tell('b');
            waitWhileHeld();
        }
        const ssize_t put = FileOutput::writeAt(fd, data, count, offset);
        if (put > 0)
            tell('w');
        return put;
    }
    int flush(int fd) override
    {
        const int result = FileOutput::flush(fd);
        tell('s');
        return result;
    }
    int flushData(int fd) override
    {
        waitWhileHeld();
        const int result = FileOutput::flushData(fd);
        tell('f');
        return result;
    }

    std::atomic<bool> held {false};
    std::atomic<bool> waiting {false};

private:
    void tell(char what) { (void)::write(m_pipe, &what, 1); }
    void waitWhileHeld()
    {
        waiting = true;
        while (held)
            ::usleep(1000);
    }
    int m_pipe;
};

const RecoveryStore::Label Label {QStringLiteral("/srv/www/index.htm"), QStringLiteral("index.htm"), true};

QByteArray startText()
{
    return QByteArrayLiteral("<p>start</p>\r\n");
}

// The text after the first count edits the child makes: one byte each, every value in turn.
QByteArray textAfter(int count)
{
    QByteArray text = startText();
    for (int i = 0; i < count; ++i)
        text.append(char(i % 256));
    return text;
}

// What holds the worker up while the child types on: nothing, a journal sync, another document's copy.
enum class During { Nothing, SlowSync, OtherBigCopy };

struct Moment
{
    int edits;     // how many edits the child makes before it waits
    char token;    // the kill comes once the child told this ...
    int nth;       // ... this many times
    bool bigCopy;  // after its edits, the child starts a whole copy of BigSize bytes
    During during = During::Nothing;  // and then makes LateEdits more edits ('e' once they are made)
};

constexpr int LateEdits = 20;

} // namespace
Q_DECLARE_METATYPE(Moment)

class RecoveryKillsTest : public QObject
{
    Q_OBJECT

private slots:
    void killedRunLeavesItsText_data();
    void killedRunLeavesItsText();
};

void RecoveryKillsTest::killedRunLeavesItsText_data()
{
    QTest::addColumn<Moment>("moment");
    // The first write is the whole copy's, under a name of its own until it is synced and renamed.
    QTest::newRow("while the first copy is written") << Moment {5000, 'w', 1, false};
    QTest::newRow("once the first copy is in place") << Moment {5000, 's', 2, false};
    QTest::newRow("after the first edit") << Moment {5000, 'w', 2, false};
    QTest::newRow("while typing, 40 edits in") << Moment {5000, 'w', 41, false};
    QTest::newRow("while typing, 700 edits in") << Moment {5000, 'w', 701, false};
    QTest::newRow("after 30 edits, before their sync") << Moment {30, 'w', 31, false};
    QTest::newRow("after 30 edits and their sync") << Moment {30, 'f', 1, false};
    QTest::newRow("while a large whole copy is written") << Moment {10, 'b', 1, true};
    QTest::newRow("typing on while a journal sync is slow") << Moment {30, 'e', 1, false, During::SlowSync};
    QTest::newRow("typing on while another document's large copy is written")
        << Moment {30, 'e', 1, false, During::OtherBigCopy};
}

void RecoveryKillsTest::killedRunLeavesItsText()
{
    QFETCH(Moment, moment);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("velloran/recovery"));
    int told[2];
    QCOMPARE(::pipe(told), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(told[0]);
        TellingOutput output(told[1]);
        LocalRecoveryStore store(folder, output);
        if (!store.open().isEmpty())
            ::_exit(3);
        store.keepText(1, Label, startText());
        for (int i = 0; i < moment.edits; ++i)
            store.keepEdits(1, Label, {{startText().size() + i, 0, QByteArray(1, char(i % 256))}});
        if (moment.bigCopy)
            store.keepText(1, Label, QByteArray(BigSize, 'x'));
        if (moment.during != During::Nothing) {
            output.held = true;
            if (moment.during == During::OtherBigCopy)
                store.keepText(2, Label, QByteArray(BigSize, 'y'));
            while (!output.waiting)
                ::usleep(1000);
            for (int i = moment.edits; i < moment.edits + LateEdits; ++i)
                store.keepEdits(1, Label, {{startText().size() + i, 0, QByteArray(1, char(i % 256))}});
            (void)::write(told[1], "e", 1);
        }
        ::pause();
        ::_exit(0);
    }
    ::close(told[1]);
    int writes = 0;
    int syncs = 0;
    for (int seen = 0; seen < moment.nth;) {
        char what = 0;
        QCOMPARE(::read(told[0], &what, 1), ssize_t(1));
        writes += what == 'w';
        syncs += what == 's';
        seen += what == moment.token;
    }
    QCOMPARE(::kill(child, SIGKILL), 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    // What the child had told before it died is in the pipe still.
    bool bigStarted = false;
    for (char what = 0; ::read(told[0], &what, 1) == 1;) {
        writes += what == 'w';
        syncs += what == 's';
        bigStarted = bigStarted || what == 'b';
    }
    ::close(told[0]);

    const QList<RecoveryStore::Found> found = LocalRecoveryStore(folder).leftBehind();
    // Nothing only while the first copy had no name yet: it is renamed before the folder is synced.
    if (found.isEmpty() && syncs < 2)
        return;
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].label.filePath, Label.filePath);
    QCOMPARE(found[0].label.caption, Label.caption);
    if (moment.bigCopy && found[0].text.size() == BigSize) {
        QCOMPARE(found[0].text, QByteArray(BigSize, 'x'));
        return;
    }
    if (moment.during != During::Nothing) {
        QCOMPARE(found[0].text, textAfter(moment.edits + LateEdits));
        return;
    }
    // Every journal write the system took is there, and at most one more whose telling the kill cut off.
    const int journal = (moment.bigCopy || bigStarted) ? moment.edits : writes - 1;
    const qsizetype kept = found[0].text.size() - startText().size();
    QVERIFY2(kept >= journal && kept <= journal + 1,
             qPrintable(QStringLiteral("%1 edits kept, %2 written").arg(kept).arg(journal)));
    QCOMPARE(found[0].text, textAfter(int(kept)));
    if (moment.edits == 30 || moment.bigCopy)
        QCOMPARE(kept, qsizetype(moment.edits));
}

QTEST_GUILESS_MAIN(RecoveryKillsTest)
#include "tst_recovery_kills.moc"
