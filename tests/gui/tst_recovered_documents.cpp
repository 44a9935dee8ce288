#include "EditorFixture.h"
#include "EveryByte.h"

#include "core/app/Skeleton.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QTest>
#include <memory>

namespace {

} // namespace

// The real windows and text areas with a recovery store in memory: what the user types reaches its
// copy, and what a run left behind comes back in windows of its own.
class RecoveredDocumentsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typingReachesTheCopy();
    void recoveredTextsOpenChanged();

private:
    std::unique_ptr<EditorFixture> m_editor;
};

void RecoveredDocumentsTest::init()
{
    m_editor = std::make_unique<EditorFixture>();
}

void RecoveredDocumentsTest::cleanup()
{
    m_editor.reset();
}

void RecoveredDocumentsTest::typingReachesTheCopy()
{
    QVERIFY(m_editor->start());
    FakeRecoveryStore &store = m_editor->fakes.recovery;
    QTRY_COMPARE(store.calls, QStringList {"left behind"});
    ScintillaTextArea *text = m_editor->activeText();
    QTest::keyClicks(text, QStringLiteral("ab"));
    text->setSelText(everyByteValue());
    QTest::keyClick(text, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    QCOMPARE(store.calls, (QStringList {"left behind", "open", "text 1", "edits 1", "edits 1", "edits 1"}));
    QCOMPARE(store.copies.value(1), text->text());

    // Undo all the way back: the text is the skeleton again, and its copy goes.
    while (text->isUndoAvailable())
        text->undo();
    QCoreApplication::processEvents();
    QCOMPARE(text->text(), Skeleton::text);
    QCOMPARE(store.calls.last(), QStringLiteral("drop 1"));
    QVERIFY(store.copies.isEmpty());
}

void RecoveredDocumentsTest::recoveredTextsOpenChanged()
{
    FakeRecoveryStore &store = m_editor->fakes.recovery;
    store.found = {{QStringLiteral("9-a"), {QStringLiteral("/home/user/page.htm"), QStringLiteral("/HOME/USER/PAGE.HTM"), true}, everyByteValue()},
                   {QStringLiteral("9-b"), {QString(), QString(), true}, QByteArray("typed")}};
    m_editor->fakes.messages.recoverChoices = {MessageBox::RecoverChoice::Recover};
    // The first document is drawn before the copies are read and the question asked.
    m_editor->program.startUp();
    QVERIFY(m_editor->fakes.messages.recoverAsked.isEmpty());
    QVERIFY(store.calls.isEmpty());
    QVERIFY(QTest::qWaitForWindowExposed(&m_editor->frame));
    QTRY_COMPARE(m_editor->fakes.messages.recoverAsked,
             QStringList {"Velloran did not end properly. 2 documents with unsaved changes can be recovered:\n\n"
                          "/home/user/page.htm\nUntitled document"});
    const QList<DocumentWindow *> windows = m_editor->documents();
    QCOMPARE(windows.size(), 3);
    QCOMPARE(windows[1]->textControl()->text(), everyByteValue());
    QCOMPARE(windows[1]->caption(), QStringLiteral("/HOME/USER/PAGE.HTM"));
    QCOMPARE(windows[1]->filePath(), QStringLiteral("/home/user/page.htm"));
    QCOMPARE(windows[2]->textControl()->text(), QByteArray("typed"));
    QCOMPARE(windows[2]->caption(), QStringLiteral("Untitled:3"));
    QVERIFY(windows[1]->isModified() && windows[2]->isModified() && !windows[0]->isModified());
    QCOMPARE(store.calls, (QStringList {"left behind", "open", "text 1", "text 2", "discard 9-a 9-b"}));

    // A change taken back by Undo leaves a recovered text changed, and its copy kept.
    ScintillaTextArea *text = windows[2]->textControl();
    m_editor->frame.activate(*windows[2]);
    QTest::keyClicks(text, QStringLiteral("x"));
    text->undo();
    QCoreApplication::processEvents();
    QCOMPARE(text->text(), QByteArray("typed"));
    QVERIFY(windows[2]->isModified());
    QVERIFY(!store.calls.contains(QStringLiteral("drop 2")));
    QCOMPARE(store.copies.value(2), QByteArray("typed"));
}

QTEST_MAIN(RecoveredDocumentsTest)
#include "tst_recovered_documents.moc"
