#include "FakePlatform.h"
#include "core/app/Program.h"
#include "core/ports/SessionSave.h"
#include "system/posix/StopSignals.h"

#include <QTest>
#include <csignal>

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
        return m_allows;
    }
    void cancelEnd() override { m_log.add(QStringLiteral("cancel end")); }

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

// The start-up window and Untitled:2, those given changed.
struct Editor
{
    explicit Editor(const QList<int> &changed)
    {
        program.startUp();
        program.newDocument();
        for (int number : changed)
            fake.document(number - 1)->modified = true;
        fake.log.entries.clear();
    }

    // What was asked, told and ended, in order; activations and the rest are left out.
    QStringList seen() const
    {
        QStringList kept;
        for (const QString &entry : fake.log.entries) {
            if (entry.startsWith(QLatin1String("ask ")) || entry == "exit" || entry.startsWith(QLatin1String("end by"))
                || entry == "allows questions" || entry == "cancel end")
                kept << entry;
        }
        return kept;
    }

    FakePlatform fake;
    Program program {fake.platform()};
};

} // namespace

Q_DECLARE_METATYPE(Choice)

class SessionEndTest : public QObject
{
    Q_OBJECT

private slots:
    void logoutAsksAsExitDoes_data();
    void logoutAsksAsExitDoes();
    void logoutWhileAQuestionIsUpIsCancelled();
    void aLaterCancelledLogoutTakesTheAgreementBack();
    void stopSignals_data();
    void stopSignals();
    void aSignalDuringACloseQuestionEndsAfterTheClose_data();
    void aSignalDuringACloseQuestionEndsAfterTheClose();
    void signalsReachTheEventLoopInOrder();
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
    editor.fake.messages.choices = choices;
    FakeSessionSave save(editor.fake.log, allows);

    editor.program.sessionSaving(save);
    QCOMPARE(editor.seen(), atLogout);
    editor.fake.log.entries.clear();
    editor.program.sessionEnds();
    QCOMPARE(editor.seen(), atDie);
}

void SessionEndTest::logoutWhileAQuestionIsUpIsCancelled()
{
    Editor editor({1});
    FakeSessionSave save(editor.fake.log, true);
    editor.fake.messages.whileAsking = [&] {
        editor.fake.messages.whileAsking = nullptr;
        editor.program.sessionSaving(save);
    };
    editor.fake.messages.choices = {Choice::Cancel};

    editor.program.exitProgram();
    QCOMPARE(editor.seen(), (QStringList {askFirst, "cancel end"}));
}

void SessionEndTest::aLaterCancelledLogoutTakesTheAgreementBack()
{
    Editor editor({1});
    FakeSessionSave save(editor.fake.log, true);
    editor.fake.messages.choices = {Choice::Discard, Choice::Cancel, Choice::Cancel};
    editor.program.sessionSaving(save);
    editor.program.sessionSaving(save);
    editor.fake.log.entries.clear();

    editor.program.sessionEnds();
    QCOMPARE(editor.seen(), QStringList {askFirst});
    QCOMPARE(editor.fake.process.exits, 0);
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
    editor.fake.messages.choices = choices;
    editor.fake.messages.whileAsking = [&] {
        const int signal = signalsWhileAsking.isEmpty() ? 0 : signalsWhileAsking.takeFirst();
        if (signal != 0)
            editor.program.stopSignal(signal);
    };

    editor.program.stopSignal(SIGTERM);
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
    editor.fake.messages.choices = choices;
    editor.fake.messages.whileAsking = [&] {
        editor.fake.messages.whileAsking = nullptr;
        editor.program.stopSignal(SIGTERM);
    };
    FakeDocument *first = editor.fake.document(0);

    if (editor.program.documentMayClose(*first)) {
        editor.fake.frame.close(first);
        editor.program.documentClosed(*first);
    }
    QCOMPARE(editor.seen(), seen);
    // Answered, the signal is spent: the next one asks again instead of ending the program.
    editor.fake.log.entries.clear();
    editor.program.stopSignal(SIGTERM);
    QCOMPARE(editor.fake.process.signalEnds, QList<int> {});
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
        std::raise(SIGINT);
        QTRY_COMPARE(recorder.received, (QList<int> {SIGTERM, SIGHUP, SIGINT}));
    }
    struct sigaction after {};
    sigaction(SIGHUP, nullptr, &after);
    QVERIFY(after.sa_handler == before.sa_handler);
}

QTEST_GUILESS_MAIN(SessionEndTest)
#include "tst_session_end.moc"
