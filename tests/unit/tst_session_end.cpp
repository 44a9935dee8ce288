#include "ChildProcess.h"
#include "FakePlatform.h"
#include "core/app/Messages.h"
#include "core/app/RecoveryCopies.h"
#include "core/app/RunEnd.h"
#include "core/ports/ChangesQuestion.h"
#include "core/ports/EndRequests.h"
#include "core/ports/OpenDocuments.h"
#include "core/ports/SessionSave.h"
#include "system/posix/StopSignals.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using Choice = MessageBox::UnsavedChoice;

const QString askFirst = QStringLiteral("ask Do you want to save the changes to the untitled document?");
const QString askSecond = QStringLiteral("ask Do you want to save the changes to \"Untitled:2\"?");

class FakeSessionSave : public SessionSave
{
public:
    FakeSessionSave(EventLog &log, bool allows) : m_log(log), m_allows(allows) {}
    bool allowsQuestions() override
    {
        m_log.add(QStringLiteral("allows questions"));
        if (const std::function<void()> now = whileAskedForLeave)
            now();
        return m_allows;
    }
    void cancelEnd() override { m_log.add(QStringLiteral("cancel end")); }

    // Runs while the session manager is asked whether questions may be put, which waits in an event loop.
    std::function<void()> whileAskedForLeave;

private:
    EventLog &m_log;
    bool m_allows;
};

// Records the stop signals that reach the event loop.
class SignalRecorder : public EndRequests
{
public:
    void sessionSaving(SessionSave &) override {}
    void sessionEnds() override {}
    void stopSignal(int signal) override { received << signal; }

    QList<int> received;
};

// The stop signals handed on to the end of the run, as the program hands them.
class SignalsToRunEnd : public EndRequests
{
public:
    explicit SignalsToRunEnd(RunEnd &end) : m_end(end) {}
    void sessionSaving(SessionSave &) override {}
    void sessionEnds() override {}
    void stopSignal(int signal) override { m_end.stopSignal(signal); }

private:
    RunEnd &m_end;
};

// The bytes a new pipe holds before a write to it would wait.
int pipeCapacity()
{
    int ends[2];
    if (::pipe(ends) != 0)
        return 1 << 16;
    const int capacity = ::fcntl(ends[0], F_GETPIPE_SZ);
    ::close(ends[0]);
    ::close(ends[1]);
    return capacity > 0 ? capacity : 1 << 16;
}

// The descriptors this process has open.
QSet<int> openDescriptors()
{
    QSet<int> open;
    for (int descriptor = 0, end = int(::sysconf(_SC_OPEN_MAX)); descriptor < end && descriptor < (1 << 16); ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1)
            open.insert(descriptor);
    }
    return open;
}

// What /proc tells of one thread of this process.
QByteArray threadFile(pid_t thread, const char *name)
{
    QFile file(QStringLiteral("/proc/self/task/%1/%2").arg(thread).arg(QLatin1StringView(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits until the thread is in that state, or long past any such wait: a safety net, not a measure of time.
void waitUntil(const std::function<bool()> &state)
{
    for (int look = 0; look < 100000 && !state(); ++look)
        ::usleep(100);
}

bool inCall(pid_t thread, long call)
{
    return threadFile(thread, "syscall").startsWith(QByteArray::number(qlonglong(call)) + ' ');
}

// The signal was sent to the thread and its handler has not run yet.
bool pendingIn(pid_t thread, int signal)
{
    for (const QByteArray &line : threadFile(thread, "status").split('\n')) {
        if (line.startsWith("SigPnd:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// The open windows; a closed one leaves the list.
class FakeOpenDocuments : public OpenDocuments
{
public:
    QList<Document *> openDocuments() const override { return open; }

    QList<Document *> open;
};

// Puts the program's question about a document and answers it from a list, Cancel once that is empty.
// Its Save is a Save dialog that the user cancelled.
class FakeQuestion : public ChangesQuestion
{
public:
    explicit FakeQuestion(EventLog &log) : m_log(log) {}
    Choice ask(Document &document) override
    {
        m_log.add(QStringLiteral("ask ") + Messages::saveChanges(document.caption()));
        // A copy runs, so that it may clear whileAsking from inside.
        if (const std::function<void()> now = whileAsking)
            now();
        return choices.isEmpty() ? Choice::Cancel : choices.takeFirst();
    }
    bool save(Document &) override
    {
        m_log.add(QStringLiteral("save"));
        return false;
    }

    QList<Choice> choices;
    // Runs while the question is on screen, as the session manager or a stop signal may.
    std::function<void()> whileAsking;

private:
    EventLog &m_log;
};

// The start-up window and Untitled:2, those given changed.
struct Editor
{
    explicit Editor(const QList<int> &changed)
    {
        second.setCaption(QStringLiteral("Untitled:2"));
        documents.open = {&first, &second};
        for (int number : changed)
            (number == 1 ? first : second).modified = true;
        log.entries.clear();
    }

    // What was asked, told and ended, in order.
    QStringList seen() const
    {
        QStringList kept;
        for (const QString &entry : log.entries) {
            if (entry.startsWith(QLatin1String("ask ")) || entry == "exit" || entry.startsWith(QLatin1String("end by"))
                || entry == "allows questions" || entry == "cancel end")
                kept << entry;
        }
        return kept;
    }

    // The window closes the way the desktop closes it, once it was let.
    void close(FakeDocument &document)
    {
        documents.open.removeOne(&document);
        end.documentClosed();
    }

    EventLog log;
    FakeDocument first {log, 1};
    FakeDocument second {log, 2};
    FakeOpenDocuments documents;
    FakeQuestion question {log};
    FakeProcess process {log};
    FakeRecoveryStore recovery;
    FakeMessageBox messages {log};
    RecoveryCopies copies {recovery, messages};
    RunEnd end {documents, question, process, copies};
};

// What comes from outside while the first question of Exit is up, or while a logout waits for leave to ask.
enum class During { Logout, Die, Signal, SignalAndAnotherClose, SignalAnotherCloseAndSignal };

} // namespace

Q_DECLARE_METATYPE(Choice)
Q_DECLARE_METATYPE(During)

class SessionEndTest : public QObject
{
    Q_OBJECT

private slots:
    void logoutAsksAsExitDoes_data();
    void logoutAsksAsExitDoes();
    void whatComesWhileAQuestionIsUpWaitsForIt_data();
    void whatComesWhileAQuestionIsUpWaitsForIt();
    void whatComesWhileALogoutWaitsForLeaveWaitsForIt_data();
    void whatComesWhileALogoutWaitsForLeaveWaitsForIt();
    void aLaterCancelledLogoutTakesTheAgreementBack();
    void aChangeAfterTheAgreementTakesItBack_data();
    void aChangeAfterTheAgreementTakesItBack();
    void stopSignals_data();
    void stopSignals();
    void aSignalDuringACloseQuestionEndsAfterTheClose_data();
    void aSignalDuringACloseQuestionEndsAfterTheClose();
    void aSignalIsSpentWhenItsQuestionsAreAnswered_data();
    void aSignalIsSpentWhenItsQuestionsAreAnswered();
    void signalsReachTheEventLoopInOrder();
    void aBurstBeyondThePipeIsAskedAboutOnce();
    void aCallASignalInterruptsGoesOn();
    void itsPipeGoesToNoProgramItStarts();
};

void SessionEndTest::logoutAsksAsExitDoes_data()
{
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<bool>("allows");
    QTest::addColumn<QList<Choice>>("choices");    // during the logout, then at Die
    QTest::addColumn<QStringList>("atLogout");
    QTest::addColumn<QStringList>("atDie");

    QTest::newRow("nothing changed: answered at once") << QList<int> {} << true << QList<Choice> {}
                                                      << QStringList {} << QStringList {"exit"};
    QTest::newRow("no questions allowed: the changes go") << QList<int> {1} << false << QList<Choice> {}
                                                          << QStringList {"allows questions"} << QStringList {"exit"};
    QTest::newRow("both discarded: Die ends without asking again")
        << QList<int> {1, 2} << true << QList<Choice> {Choice::Discard, Choice::Discard}
        << QStringList {"allows questions", askFirst, askSecond} << QStringList {"exit"};
    QTest::newRow("Cancel on the second stops the logout; an unasked Die asks as Exit")
        << QList<int> {1, 2} << true << QList<Choice> {Choice::Discard, Choice::Cancel, Choice::Cancel}
        << QStringList {"allows questions", askFirst, askSecond, "cancel end"} << QStringList {askFirst};
    QTest::newRow("a cancelled Save dialog counts as Cancel")
        << QList<int> {2} << true << QList<Choice> {Choice::Save}
        << QStringList {"allows questions", askSecond, "cancel end"} << QStringList {askSecond};
}

void SessionEndTest::logoutAsksAsExitDoes()
{
    QFETCH(QList<int>, changed);
    QFETCH(bool, allows);
    QFETCH(QList<Choice>, choices);
    QFETCH(QStringList, atLogout);
    QFETCH(QStringList, atDie);
    Editor editor(changed);
    editor.question.choices = choices;
    FakeSessionSave save(editor.log, allows);

    editor.end.sessionSaving(save);
    QCOMPARE(editor.seen(), atLogout);
    editor.log.entries.clear();
    editor.end.sessionEnds();
    QCOMPARE(editor.seen(), atDie);
}

void SessionEndTest::whatComesWhileAQuestionIsUpWaitsForIt_data()
{
    QTest::addColumn<During>("during");
    QTest::addColumn<QList<Choice>>("choices");  // in the order the questions are answered
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("a logout is cancelled") << During::Logout << QList<Choice> {} << QStringList {askFirst, "cancel end"};
    QTest::newRow("a Die is left to the question") << During::Die << QList<Choice> {} << QStringList {askFirst};
    QTest::newRow("a signal, then another window closes: the end stays Exit's")
        << During::SignalAndAnotherClose << QList<Choice> {Choice::Discard} << QStringList {askFirst, askSecond};
    QTest::newRow("a signal, another window closes, a second signal ends it")
        << During::SignalAnotherCloseAndSignal << QList<Choice> {Choice::Discard}
        << QStringList {askFirst, askSecond, "end by signal 15"};
}

void SessionEndTest::whatComesWhileAQuestionIsUpWaitsForIt()
{
    QFETCH(During, during);
    QFETCH(QList<Choice>, choices);
    QFETCH(QStringList, seen);
    Editor editor({1, 2});
    FakeSessionSave save(editor.log, true);
    editor.question.choices = choices;
    editor.question.whileAsking = [&] {
        editor.question.whileAsking = nullptr;
        switch (during) {
        case During::Logout:
            editor.end.sessionSaving(save);
            break;
        case During::Die:
            editor.end.sessionEnds();
            break;
        case During::Signal:
            editor.end.stopSignal(SIGTERM);
            break;
        case During::SignalAndAnotherClose:
        case During::SignalAnotherCloseAndSignal:
            editor.end.stopSignal(SIGTERM);
            if (editor.end.documentMayClose(editor.second))
                editor.close(editor.second);
            if (during == During::SignalAnotherCloseAndSignal)
                editor.end.stopSignal(SIGTERM);
            break;
        }
    };

    QVERIFY(!editor.end.exitProgram());
    QCOMPARE(editor.seen(), seen);
    QCOMPARE(editor.process.exits, 0);
}

void SessionEndTest::whatComesWhileALogoutWaitsForLeaveWaitsForIt_data()
{
    QTest::addColumn<During>("during");
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("a signal is answered by the logout's question")
        << During::Signal << QStringList {"allows questions", askFirst, "cancel end"};
    QTest::newRow("another logout is cancelled")
        << During::Logout << QStringList {"allows questions", "cancel end", askFirst, "cancel end"};
    QTest::newRow("a Die is left to the logout") << During::Die << QStringList {"allows questions", askFirst, "cancel end"};
}

void SessionEndTest::whatComesWhileALogoutWaitsForLeaveWaitsForIt()
{
    QFETCH(During, during);
    QFETCH(QStringList, seen);
    Editor editor({1});
    FakeSessionSave save(editor.log, true);
    FakeSessionSave another(editor.log, true);
    save.whileAskedForLeave = [&] {
        if (during == During::Logout)
            editor.end.sessionSaving(another);
        else if (during == During::Die)
            editor.end.sessionEnds();
        else
            editor.end.stopSignal(SIGTERM);
    };

    editor.end.sessionSaving(save);
    QCOMPARE(editor.seen(), seen);
    QCOMPARE(editor.process.exits, 0);
}

void SessionEndTest::aLaterCancelledLogoutTakesTheAgreementBack()
{
    Editor editor({1});
    FakeSessionSave save(editor.log, true);
    editor.question.choices = {Choice::Discard, Choice::Cancel, Choice::Cancel};
    editor.end.sessionSaving(save);
    editor.end.sessionSaving(save);
    editor.log.entries.clear();

    editor.end.sessionEnds();
    QCOMPARE(editor.seen(), QStringList {askFirst});
    QCOMPARE(editor.process.exits, 0);
}

void SessionEndTest::aChangeAfterTheAgreementTakesItBack_data()
{
    QTest::addColumn<QList<int>>("changed");        // at the session's save
    QTest::addColumn<bool>("allows");
    QTest::addColumn<QList<Choice>>("choices");     // at the save, then at Die
    QTest::addColumn<bool>("typedAfter");           // the first document changed after the save
    QTest::addColumn<QStringList>("atDie");
    QTest::addColumn<bool>("copiesGo");             // the recovery copies were closed

    QTest::newRow("a checkpoint with nothing changed, then typing: Die asks")
        << QList<int> {} << true << QList<Choice> {} << true << QStringList {askFirst} << false;
    QTest::newRow("a checkpoint answered Discard, then typing: Die asks")
        << QList<int> {1} << true << QList<Choice> {Choice::Discard} << true << QStringList {askFirst} << false;
    QTest::newRow("answered Discard and nothing changed since: Die ends")
        << QList<int> {1} << true << QList<Choice> {Choice::Discard} << false << QStringList {"exit"} << true;
    QTest::newRow("questions refused and nothing changed since: Die ends, the copies stay")
        << QList<int> {1} << false << QList<Choice> {} << false << QStringList {"exit"} << false;
    QTest::newRow("questions refused, then typing: Die asks")
        << QList<int> {1} << false << QList<Choice> {} << true << QStringList {askFirst} << false;
    QTest::newRow("typing, Discard at Die: it ends and the copies go")
        << QList<int> {} << true << QList<Choice> {Choice::Discard} << true << QStringList {askFirst, "exit"} << true;
}

void SessionEndTest::aChangeAfterTheAgreementTakesItBack()
{
    QFETCH(QList<int>, changed);
    QFETCH(bool, allows);
    QFETCH(QList<Choice>, choices);
    QFETCH(bool, typedAfter);
    QFETCH(QStringList, atDie);
    QFETCH(bool, copiesGo);
    Editor editor(changed);
    editor.question.choices = choices;
    FakeSessionSave save(editor.log, allows);
    editor.end.sessionSaving(save);
    if (typedAfter) {
        editor.first.modified = true;
        editor.end.documentEdited();
    }
    editor.log.entries.clear();

    editor.end.sessionEnds();
    QCOMPARE(editor.seen(), atDie);
    QCOMPARE(editor.recovery.calls.contains(QStringLiteral("close")), copiesGo);
}

void SessionEndTest::stopSignals_data()
{
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<QList<int>>("signalsWhileAsking");  // sent from inside each question in turn; 0 for none
    QTest::addColumn<QList<Choice>>("choices");
    QTest::addColumn<QStringList>("seen");

    QTest::newRow("nothing changed: ends at once") << QList<int> {} << QList<int> {} << QList<Choice> {}
                                                   << QStringList {"exit"};
    QTest::newRow("changed: asks, Cancel keeps it running") << QList<int> {1} << QList<int> {} << QList<Choice> {}
                                                            << QStringList {askFirst};
    QTest::newRow("changed: Discard ends it") << QList<int> {1} << QList<int> {} << QList<Choice> {Choice::Discard}
                                              << QStringList {askFirst, "exit"};
    QTest::newRow("a second signal while the question is up ends it by that signal")
        << QList<int> {1} << QList<int> {SIGINT} << QList<Choice> {} << QStringList {askFirst, "end by signal 2"};
    QTest::newRow("the questions go on after a signal between them, a second one ends")
        << QList<int> {1, 2} << QList<int> {0, SIGTERM} << QList<Choice> {Choice::Discard}
        << QStringList {askFirst, askSecond, "end by signal 15"};
}

void SessionEndTest::stopSignals()
{
    QFETCH(QList<int>, changed);
    QFETCH(QList<int>, signalsWhileAsking);
    QFETCH(QList<Choice>, choices);
    QFETCH(QStringList, seen);
    Editor editor(changed);
    editor.question.choices = choices;
    editor.question.whileAsking = [&] {
        const int signal = signalsWhileAsking.isEmpty() ? 0 : signalsWhileAsking.takeFirst();
        if (signal != 0)
            editor.end.stopSignal(signal);
    };

    editor.end.stopSignal(SIGTERM);
    QCOMPARE(editor.seen(), seen);
}

void SessionEndTest::aSignalDuringACloseQuestionEndsAfterTheClose_data()
{
    QTest::addColumn<QList<Choice>>("choices");  // for the closing start-up window, then Untitled:2
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("Cancel keeps the window and the program") << QList<Choice> {Choice::Cancel} << QStringList {askFirst};
    QTest::newRow("Discard closes it, then the rest is asked")
        << QList<Choice> {Choice::Discard, Choice::Cancel} << QStringList {askFirst, askSecond};
    QTest::newRow("Discard both ends the program")
        << QList<Choice> {Choice::Discard, Choice::Discard} << QStringList {askFirst, askSecond, "exit"};
}

void SessionEndTest::aSignalDuringACloseQuestionEndsAfterTheClose()
{
    QFETCH(QList<Choice>, choices);
    QFETCH(QStringList, seen);
    Editor editor({1, 2});
    editor.question.choices = choices;
    editor.question.whileAsking = [&] {
        editor.question.whileAsking = nullptr;
        editor.end.stopSignal(SIGTERM);
    };

    if (editor.end.documentMayClose(editor.first))
        editor.close(editor.first);
    QCOMPARE(editor.seen(), seen);
    // Answered, the signal is spent: the next one asks again instead of ending the program.
    editor.log.entries.clear();
    editor.end.stopSignal(SIGTERM);
    QCOMPARE(editor.process.signalEnds, QList<int> {});
}

void SessionEndTest::aSignalIsSpentWhenItsQuestionsAreAnswered_data()
{
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<bool>("byASignal");          // the first questions are a signal's, not Exit's
    QTest::addColumn<bool>("signalsWhileAsking"); // a signal comes while each question is up
    QTest::addColumn<QList<Choice>>("choices");   // for the first questions, then the start-up window's close
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("seen");

    QTest::newRow("Exit cancelled under a signal; a later close takes the next one as a request")
        << QList<int> {1} << false << true << QList<Choice> {} << false << QStringList {askFirst, askFirst};
    QTest::newRow("a signal's questions cancelled; a window closed later with Discard asks about no other")
        << QList<int> {1, 2} << true << false << QList<Choice> {Choice::Cancel, Choice::Discard} << true
        << QStringList {askFirst, askFirst};
}

void SessionEndTest::aSignalIsSpentWhenItsQuestionsAreAnswered()
{
    QFETCH(QList<int>, changed);
    QFETCH(bool, byASignal);
    QFETCH(bool, signalsWhileAsking);
    QFETCH(QList<Choice>, choices);
    QFETCH(bool, closes);
    QFETCH(QStringList, seen);
    Editor editor(changed);
    editor.question.choices = choices;
    if (signalsWhileAsking)
        editor.question.whileAsking = [&] { editor.end.stopSignal(SIGTERM); };

    if (byASignal)
        editor.end.stopSignal(SIGTERM);
    else
        editor.end.exitProgram();
    // A later question takes the first signal that comes while it is up as a request again, and the
    // close of one window is that window's alone.
    QCOMPARE(editor.end.documentMayClose(editor.first), closes);
    if (closes)
        editor.close(editor.first);
    QCOMPARE(editor.seen(), seen);
}

void SessionEndTest::signalsReachTheEventLoopInOrder()
{
    struct sigaction before {};
    sigaction(SIGHUP, nullptr, &before);
    {
        SignalRecorder recorder;
        StopSignals stop(recorder);
        QVERIFY(stop.isActive());
        std::raise(SIGTERM);
        std::raise(SIGHUP);
        // Nothing reaches the program from inside the handler.
        QCOMPARE(recorder.received, QList<int> {});
        QTRY_COMPARE(recorder.received, (QList<int> {SIGTERM, SIGHUP}));
        {
            // A process has one: a second takes nothing from the first, not even as it goes.
            SignalRecorder another;
            const StopSignals second(another);
            QVERIFY(!second.isActive());
        }
        std::raise(SIGINT);
        QTRY_COMPARE(recorder.received, (QList<int> {SIGTERM, SIGHUP, SIGINT}));
    }
    struct sigaction after {};
    sigaction(SIGHUP, nullptr, &after);
    QVERIFY(after.sa_handler == before.sa_handler);
}

// More signals than the pipe holds, before the event loop runs: the handler drops the rest rather than
// wait on the full pipe for good (the child's alarm ends it if it does), leaves errno as it was, and the
// program asks once, the burst's next signal then ending it.
void SessionEndTest::aBurstBeyondThePipeIsAskedAboutOnce()
{
    const auto watchdog = [] {
        std::signal(SIGALRM, SIG_DFL);
        ::alarm(30);
        return true;
    };
    const std::optional<QByteArray> outcome = inChildProcess(watchdog, [] {
        Editor editor({1});
        SignalsToRunEnd requests(editor.end);
        StopSignals stop(requests);
        for (int sent = 0, burst = 2 * pipeCapacity(); sent < burst; ++sent)
            std::raise(SIGHUP);
        errno = 0;
        std::raise(SIGHUP);
        const bool errnoKept = errno == 0;
        // The question's own loop, until the burst insists.
        editor.question.whileAsking = [&] {
            while (editor.process.signalEnds.isEmpty())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        };
        while (editor.process.signalEnds.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return (QStringList {errnoKept ? QStringLiteral("errno kept") : QStringLiteral("errno changed")} + editor.seen())
            .join(QLatin1Char('\n'))
            .toUtf8();
    });
    QVERIFY2(outcome, "the burst of signals hung the handler");
    QCOMPARE(QString::fromUtf8(*outcome).split(QLatin1Char('\n')),
             (QStringList {"errno kept", askFirst, "end by signal 1"}));
}

// Code that does not expect EINTR (a library's read, a printer's) goes on past a stop signal.
void SessionEndTest::aCallASignalInterruptsGoesOn()
{
    SignalRecorder recorder;
    StopSignals stop(recorder);
    int ends[2];
    QVERIFY(::pipe(ends) == 0);
    const pthread_t reader = ::pthread_self();
    const pid_t readerId = ::gettid();
    // Once the reader waits in its read, the signal comes; once its handler ran, the byte the read waits for.
    std::thread sender([&] {
        waitUntil([&] { return inCall(readerId, SYS_read); });
        ::pthread_kill(reader, SIGHUP);
        waitUntil([&] { return !pendingIn(readerId, SIGHUP); });
        const char byte = 'x';
        [[maybe_unused]] const ssize_t written = ::write(ends[1], &byte, 1);
    });
    char byte = 0;
    const ssize_t got = ::read(ends[0], &byte, 1);
    const int error = errno;
    sender.join();
    ::close(ends[0]);
    ::close(ends[1]);
    QVERIFY2(got == 1, got == -1 ? std::strerror(error) : "nothing read");
    QTRY_COMPARE(recorder.received, QList<int> {SIGHUP});
}

// Its pipe's ends close in any program the editor starts, which could otherwise hold them or read the signals.
void SessionEndTest::itsPipeGoesToNoProgramItStarts()
{
    const QSet<int> before = openDescriptors();
    SignalRecorder recorder;
    const StopSignals stop(recorder);
    const QSet<int> opened = openDescriptors() - before;
    QCOMPARE(opened.size(), 2);
    for (const int descriptor : opened)
        QVERIFY2(::fcntl(descriptor, F_GETFD) & FD_CLOEXEC, qPrintable(QString::number(descriptor)));
}

QTEST_GUILESS_MAIN(SessionEndTest)
#include "tst_session_end.moc"
