/*
 * Checks what a Program tells its recovery store while a document is typed in, saved, closed or
 * left by Exit or logout, and what it offers at the next start. Editor drives the Program over a
 * FakePlatform: a step changes the first fake document or queues an answer, then calls the Program
 * as the real event would. The fakes log what reaches them in order, so tests compare lists such
 * as "open", "text 1", "drop 1", where the number is the key of a copy. Answers must be queued
 * before the call that asks for them.
 */
#include "EveryByte.h"
#include "FakePlatform.h"
#include "core/app/Program.h"
#include "core/app/Skeleton.h"
#include "core/ports/SessionSave.h"

#include <QTest>

namespace {

using Choice = MessageBox::UnsavedChoice;

// What the user does to the start-up document.
enum class Step {
    Type,              // a few bytes at the caret
    TypeNul,           // every byte value at the caret
    DeleteTyped,       // the bytes typed last, removed again
    UndoToSaved,       // Undo takes back the one typing since the last save
    Save,              // to a.htm
    SaveCancelled,     // the Save dialog cancelled
    SaveFails,         // the disk refuses the write
    CloseDiscard,      // closed, its question answered Discard
    CloseCancel,       // closing, its question answered Cancel
    ExitDiscard,       // Exit, its question answered Discard
    ExitCancel,        // Exit, its question answered Cancel
    LogoutAsksDiscard, // a logout that may ask, answered Discard, then Die
    LogoutNoQuestions, // a logout that allows no questions, then Die
};

// A started program with its fakes, plus the little state that lets one step refer to an earlier
// one: the bytes typed last and the text as last saved.
struct Editor
{
    Editor()
    {
        program.startUp();
        // Start-up logs one look for old copies. Taking that entry out lets the expected lists
        // begin with what the steps cause.
        fake.recovery.calls.removeOne(QStringLiteral("left behind"));
    }

    FakeDocument &first() { return *fake.document(0); }

    // The text changes as the text area changes it, and is told as it tells it.
    void edit(qsizetype position, qsizetype removed, const QByteArray &inserted)
    {
        FakeDocument &document = first();
        QByteArray text = document.area.text();
        text.replace(position, removed, inserted);
        document.area.loadBytes(text);
        // The caret ends up just behind the inserted bytes, and the deleting steps count on that.
        // With the caret at 66, typing "abc" leaves it at 69, and the deletion then starts at 69 -
        // 3 = 66.
        document.area.setSelStart(position + inserted.size());
        document.modified = true;
        // Told last, because the numbers describe a change already made and a copy kept as a whole
        // text has to match the area as it now stands.
        program.documentEdited(document, position, removed, inserted);
    }

    void run(Step step)
    {
        FakeDocument &document = first();
        switch (step) {
        case Step::Type:
        case Step::TypeNul:
            // Remembered so that a later DeleteTyped or UndoToSaved knows how many bytes before
            // the caret to take out.
            typed = step == Step::Type ? QByteArray("abc") : everyByteValue();
            edit(document.area.selStart(), 0, typed);
            break;
        case Step::DeleteTyped:
            edit(document.area.selStart() - typed.size(), typed.size(), {});
            break;
        case Step::UndoToSaved:
            // The removal is reported as an ordinary edit first, and only then as a return to the
            // saved text. That is why the expected calls show "edits 2" before "drop 2".
            edit(document.area.selStart() - typed.size(), typed.size(), {});
            // Guards the step itself: it only makes sense when exactly one typing lies between the
            // saved text and now. A failed check leaves run() before the program is told anything
            // untrue.
            QCOMPARE(document.area.text(), saved);
            document.modified = false;
            program.documentBackToSaved(document);
            break;
        case Step::Save:
        case Step::SaveFails:
            fake.fileDialog.answers << QStringLiteral("/home/user/a.htm");
            // The path is answered in both cases; only the planted write error makes the
            // difference. It is cleared after the call so that later saves succeed.
            if (step == Step::SaveFails)
                fake.files.writeErrors.insert(QStringLiteral("/home/user/a.htm"), QStringLiteral("No space left on device"));
            program.saveDocument(document);
            fake.files.writeErrors.clear();
            // A save that failed leaves the document modified, so the text to return to stays the
            // earlier one.
            if (!document.modified)
                saved = document.area.text();
            break;
        case Step::SaveCancelled:
            // No path is queued for the file dialog here, which is what sets this step apart from
            // Save.
            program.saveDocument(document);
            break;
        case Step::CloseDiscard:
        case Step::CloseCancel:
            fake.messages.choices << (step == Step::CloseDiscard ? Choice::Discard : Choice::Cancel);
            // Closing has two halves, as in the real window: the program is asked first, and only
            // on its consent does the window go and the program hear of it. With Cancel neither of
            // the last two calls happens.
            if (program.documentMayClose(document)) {
                fake.frame.close(&document);
                program.documentClosed(document);
            }
            break;
        case Step::ExitDiscard:
        case Step::ExitCancel:
            fake.messages.choices << (step == Step::ExitDiscard ? Choice::Discard : Choice::Cancel);
            program.exitProgram();
            break;
        case Step::LogoutAsksDiscard:
        case Step::LogoutNoQuestions:
            logout(step == Step::LogoutAsksDiscard);
            break;
        }
    }

    // Only declared here because its body needs the Save class, which is defined after Editor.
    void logout(bool allows);

    // Must be declared before program, which is built from it; members are destroyed in reverse,
    // so the program also goes first.
    FakePlatform fake;
    Program program {fake.platform()};
    QByteArray typed;
    // Starts as the skeleton text, so that UndoToSaved works before any save has been made.
    QByteArray saved = Skeleton::text;
};

// Stands in for the session manager's side of a logout, with a fixed answer to whether the program
// may ask the user something.
class Save : public SessionSave
{
public:
    explicit Save(bool allows) : m_allows(allows) {}
    bool allowsQuestions() override { return m_allows; }
    void cancelEnd() override {}

private:
    bool m_allows;
};

void Editor::logout(bool allows)
{
    // An answer is queued only when a question may be asked. Without one, the program has to get
    // through the logout unaided.
    if (allows)
        fake.messages.choices << Choice::Discard;
    Save save(allows);
    program.sessionSaving(save);
    program.sessionEnds();
}

} // namespace

// The macro has to stand at global scope, outside the unnamed namespace, and makes the types
// usable in test data columns.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(MessageBox::RecoverChoice)

class RecoveryCopiesTest : public QObject
{
    Q_OBJECT

private slots:
    void whatTheStoreIsTold_data();
    void whatTheStoreIsTold();
    void aDiscardedTextKeepsItsCopyWhileItsWindowStays();
    void theCopyHoldsTheTextAndItsName();
    void aStoreThatRefusesIsToldOfOnce_data();
    void aStoreThatRefusesIsToldOfOnce();
    void startUpWithoutCopiesLooksOnce();
    void startUpOffersWhatWasLeft_data();
    void startUpOffersWhatWasLeft();
};

// Each row gives the steps and the complete list of calls they must cause, so a surplus call fails
// as surely as a missing one. Keys are not reused: after "drop 1" the next change is kept as "text
// 2", a new whole text.
void RecoveryCopiesTest::whatTheStoreIsTold_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("nothing typed: nothing kept") << QList<Step> {} << QStringList {};
    QTest::newRow("the first change opens the store and keeps the whole text, the next ones the changes")
        << QList<Step> {Step::Type, Step::Type, Step::TypeNul} << QStringList {"open", "text 1", "edits 1", "edits 1"};
    QTest::newRow("changes beyond the text's size bring a whole text again")
        << QList<Step> {Step::Type, Step::TypeNul, Step::DeleteTyped} << QStringList {"open", "text 1", "edits 1", "text 1"};
    QTest::newRow("a save drops the copy; the next change starts another")
        << QList<Step> {Step::Type, Step::Save, Step::Type} << QStringList {"open", "text 1", "drop 1", "text 2"};
    QTest::newRow("a cancelled save keeps it") << QList<Step> {Step::Type, Step::SaveCancelled, Step::Type}
                                               << QStringList {"open", "text 1", "edits 1"};
    QTest::newRow("a failed save keeps it") << QList<Step> {Step::Type, Step::SaveFails, Step::Type}
                                            << QStringList {"open", "text 1", "edits 1"};
    QTest::newRow("Undo back to the saved text drops it")
        << QList<Step> {Step::Type, Step::Save, Step::Type, Step::UndoToSaved}
        << QStringList {"open", "text 1", "drop 1", "text 2", "edits 2", "drop 2"};
    QTest::newRow("Discard at the close drops it") << QList<Step> {Step::Type, Step::CloseDiscard}
                                                   << QStringList {"open", "text 1", "drop 1"};
    QTest::newRow("Cancel at the close keeps it") << QList<Step> {Step::Type, Step::CloseCancel, Step::Type}
                                                  << QStringList {"open", "text 1", "edits 1"};
    // The Discard queued by the last step is never needed: the copy went when the text was back at
    // its saved state, so only one "drop 1" appears.
    QTest::newRow("back at the saved text, the close asks nothing and has nothing to drop")
        << QList<Step> {Step::Type, Step::UndoToSaved, Step::CloseDiscard} << QStringList {"open", "text 1", "edits 1", "drop 1"};
    // No separate "drop 1" is expected, since closing the store ends the copies of the whole run.
    // The row after this one shows that "close" comes even when "open" never did.
    QTest::newRow("Exit closes the store") << QList<Step> {Step::Type, Step::ExitDiscard}
                                           << QStringList {"open", "text 1", "close"};
    QTest::newRow("Exit with nothing changed closes it too") << QList<Step> {Step::ExitDiscard} << QStringList {"close"};
    QTest::newRow("a cancelled Exit keeps it") << QList<Step> {Step::Type, Step::ExitCancel}
                                               << QStringList {"open", "text 1"};
    QTest::newRow("a logout that asked closes it") << QList<Step> {Step::Type, Step::LogoutAsksDiscard}
                                                   << QStringList {"open", "text 1", "close"};
    // The absence of "close" is the point here: the user was not asked about the change, so the
    // copy must survive for the next start.
    QTest::newRow("a logout that allowed no questions keeps the copies")
        << QList<Step> {Step::Type, Step::LogoutNoQuestions} << QStringList {"open", "text 1"};
}

void RecoveryCopiesTest::whatTheStoreIsTold()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, calls);
    Editor editor;
    for (Step step : steps)
        editor.run(step);
    QCOMPARE(editor.fake.recovery.calls, calls);
}

void RecoveryCopiesTest::aDiscardedTextKeepsItsCopyWhileItsWindowStays()
{
    Editor editor;
    editor.run(Step::Type);
    editor.program.newDocument();
    FakeDocument &second = *editor.fake.document(1);
    second.modified = true;
    // Only the notification matters for this document, so its area is left without the "x". Being
    // its first change, it is expected as a whole text under key 2.
    editor.program.documentEdited(second, 0, 0, "x");
    // Exit: the first document's question answered Discard, the second's Cancel: both windows stay.
    editor.fake.messages.choices << Choice::Discard << Choice::Cancel;
    QVERIFY(!editor.program.exitProgram());
    // There must be no "drop 1" although the first answer was Discard, because the Cancel that
    // follows keeps both documents open.
    QCOMPARE(editor.fake.recovery.calls, (QStringList {"open", "text 1", "text 2"}));
    QCOMPARE(editor.fake.recovery.copies.value(1), editor.first().area.text());
}

void RecoveryCopiesTest::theCopyHoldsTheTextAndItsName()
{
    Editor editor;
    FakeRecoveryStore &store = editor.fake.recovery;
    for (Step step : {Step::Type, Step::TypeNul, Step::Type, Step::DeleteTyped, Step::TypeNul}) {
        editor.run(step);
        // Compared after each step, so that copies built from a whole text and copies built by
        // applying edits are both checked, including right after a switch between the two.
        QCOMPARE(store.copies.value(1), editor.first().area.text());
    }
    QCOMPARE(store.labels.value(1).filePath, QString());
    QCOMPARE(store.labels.value(1).caption, QString());
    QVERIFY(store.labels.value(1).modified);

    // Saving ends copy 1, so the next typing opens copy 2, whose label must carry the path and
    // caption the document got from the save.
    editor.run(Step::Save);
    editor.run(Step::Type);
    QCOMPARE(store.copies.value(2), editor.first().area.text());
    QCOMPARE(store.labels.value(2).filePath, QStringLiteral("/home/user/a.htm"));
    QCOMPARE(store.labels.value(2).caption, QStringLiteral("/HOME/USER/A.HTM"));
}

// In the first row "open" is refused, and three typings must not cause a second attempt. In the
// second row the store opens but reports two failures, and the edits keep going to it all the
// same.
void RecoveryCopiesTest::aStoreThatRefusesIsToldOfOnce_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("failures");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("an unsafe folder: nothing is kept")
        << QStringLiteral("the folder is writable by others") << QStringList {} << QStringList {"open"};
    QTest::newRow("failed writes, told once")
        << QString() << QStringList {"Disk full", "Disk full"} << QStringList {"open", "text 1", "edits 1", "edits 1"};
}

void RecoveryCopiesTest::aStoreThatRefusesIsToldOfOnce()
{
    QFETCH(QString, refusal);
    QFETCH(QStringList, failures);
    QFETCH(QStringList, calls);
    Editor editor;
    editor.fake.recovery.refusal = refusal;
    editor.fake.recovery.failures = failures;
    for (int i = 0; i < 3; ++i)
        editor.run(Step::Type);
    QCOMPARE(editor.fake.recovery.calls, calls);
    // One message for three typings, and a deferred one: nothing may appear in the list of
    // messages shown at once, which would interrupt the typing.
    QCOMPARE(editor.fake.messages.shownLater.size(), 1);
    QVERIFY(editor.fake.messages.shownLater[0].message.contains(refusal.isEmpty() ? QStringLiteral("Disk full") : refusal));
    QVERIFY(editor.fake.messages.shown.isEmpty());
}

void RecoveryCopiesTest::startUpWithoutCopiesLooksOnce()
{
    // Built without Editor, whose constructor removes the very entry this test looks for.
    FakePlatform fake;
    Program program(fake.platform());
    program.startUp();
    QCOMPARE(fake.recovery.calls, QStringList {"left behind"});
    QVERIFY(fake.messages.recoverAsked.isEmpty());
    QCOMPARE(fake.frame.documents.size(), std::size_t(1));
}

void RecoveryCopiesTest::startUpOffersWhatWasLeft_data()
{
    QTest::addColumn<MessageBox::RecoverChoice>("choice");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("windows");
    // The order guards against loss: both texts are kept under this run's keys 1 and 2 before the
    // old copies are discarded, so there is no moment without a copy. The three windows are the
    // start-up document and the two recovered ones.
    QTest::newRow("Recover: this run's copies first, then the old ones go")
        << MessageBox::RecoverChoice::Recover << QStringList {"left behind", "open", "text 1", "text 2", "discard 7-a 7-b"} << 3;
    QTest::newRow("Discard: they go") << MessageBox::RecoverChoice::Discard << QStringList {"left behind", "open", "discard 7-a 7-b"} << 1;
    QTest::newRow("Later: they stay") << MessageBox::RecoverChoice::Later << QStringList {"left behind"} << 1;
}

void RecoveryCopiesTest::startUpOffersWhatWasLeft()
{
    QFETCH(MessageBox::RecoverChoice, choice);
    QFETCH(QStringList, calls);
    QFETCH(int, windows);
    FakePlatform fake;
    const QByteArray everyByte = everyByteValue();
    // Each entry is an id, a label of path, caption and modified flag, and the text. One has a
    // path and one has none, as the two are captioned differently when recovered.
    fake.recovery.found = {{QStringLiteral("7-a"), {QStringLiteral("/home/user/page.htm"), QStringLiteral("/HOME/USER/PAGE.HTM"), true}, everyByte},
                           {QStringLiteral("7-b"), {QString(), QStringLiteral("Untitled:4"), true}, QByteArray("typed")}};
    // The file on disk differs from its copy, so the later check shows that recovering a text does
    // not write it to the user's file.
    fake.files.files.insert(QStringLiteral("/home/user/page.htm"), QByteArray("on disk"));
    fake.messages.recoverChoices = {choice};
    Program program(fake.platform());
    program.startUp();

    QCOMPARE(fake.messages.recoverAsked,
             QStringList {"Velloran did not end properly. 2 documents with unsaved changes can be recovered:\n\n"
                          "/home/user/page.htm\nUntitled:4"});
    // The first document is on screen, its caret placed, before the question.
    const qsizetype asked = fake.log.entries.indexOf(QStringLiteral("recover question"));
    // Takes the three log entries directly before the question; anything logged in between would
    // shift them and fail.
    QCOMPARE(fake.log.entries.mid(asked - 3, 3), (QStringList {"pointer 300,300", "caret 66", "show 1"}));
    QCOMPARE(fake.recovery.calls, calls);
    QCOMPARE(int(fake.frame.documents.size()), windows);
    QCOMPARE(fake.files.files.value(QStringLiteral("/home/user/page.htm")), QByteArray("on disk"));
    // Discard and Later leave just the start-up document, so there are no recovered windows to
    // look at.
    if (windows == 1)
        return;
    FakeDocument &page = *fake.document(1);
    FakeDocument &untitled = *fake.document(2);
    QCOMPARE(page.area.text(), everyByte);
    QCOMPARE(page.filePath(), QStringLiteral("/home/user/page.htm"));
    QCOMPARE(page.caption(), QStringLiteral("/HOME/USER/PAGE.HTM"));
    QCOMPARE(untitled.area.text(), QByteArray("typed"));
    QCOMPARE(untitled.filePath(), QString());
    // The label said "Untitled:4", yet the window gets a caption of this run. For the document
    // with a path the caption does match its label.
    QCOMPARE(untitled.caption(), QStringLiteral("Untitled:3"));
    QVERIFY(page.isModified() && untitled.isModified() && !fake.document(0)->isModified());
    // Key 1 belongs to the first recovered document, not to the start-up one, which is unmodified
    // and so has no copy.
    QCOMPARE(fake.recovery.copies.value(1), everyByte);
    QCOMPARE(fake.recovery.labels.value(1).filePath, QStringLiteral("/home/user/page.htm"));
    QCOMPARE(fake.recovery.copies.value(2), QByteArray("typed"));

    // Exit asks about both before anything is lost.
    fake.messages.choices = {Choice::Cancel};
    QVERIFY(!program.exitProgram());
    // One question only: the unmodified start-up document is passed over, and Cancel on the first
    // recovered one ends the round before the second is reached.
    QCOMPARE(fake.messages.asked.size(), 1);
    QCOMPARE(fake.messages.asked[0].message, QStringLiteral("Do you want to save the changes to \"/home/user/page.htm\"?"));
}

QTEST_GUILESS_MAIN(RecoveryCopiesTest)
#include "tst_recovery_copies.moc"
