#include "FakePlatform.h"
#include "core/app/Messages.h"
#include "core/app/RunEnd.h"
#include "core/ports/ChangesQuestion.h"
#include "core/ports/EndRequests.h"
#include "core/ports/OpenDocuments.h"
#include "core/ports/SessionSave.h"
#include "system/posix/StopSignals.h"

#include <QTest>
#include <csignal>
#include <functional>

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
    RunEnd end {documents, question, process};
};

// What comes from outside while the first question of Exit is up.
enum class During { Logout, Die, SignalAndAnotherClose };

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
    void aLaterCancelledLogoutTakesTheAgreementBack();
    void stopSignals_data();
    void stopSignals();
    void aSignalDuringACloseQuestionEndsAfterTheClose_data();
    void aSignalDuringACloseQuestionEndsAfterTheClose();
    void aSignalIsSpentWhenItsQuestionsAreAnswered();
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
        case During::SignalAndAnotherClose:
            editor.end.stopSignal(SIGTERM);
            if (editor.end.documentMayClose(editor.second))
                editor.close(editor.second);
            break;
        }
    };

    QVERIFY(!editor.end.exitProgram());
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

void SessionEndTest::aSignalIsSpentWhenItsQuestionsAreAnswered()
{
    Editor editor({1});
    editor.question.whileAsking = [&] { editor.end.stopSignal(SIGTERM); };

    editor.end.exitProgram();
    // A later question takes the first signal that comes while it is up as a request again.
    QVERIFY(!editor.end.documentMayClose(editor.first));
    QCOMPARE(editor.seen(), (QStringList {askFirst, askFirst}));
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
