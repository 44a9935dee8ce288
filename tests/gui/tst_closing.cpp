/*
 * Closes changed and unchanged documents, and the frame around them, then checks which questions
 * came up, what was written and which windows are left. A test changes text through change(), puts
 * the answers into the fixture's fakes, closes through close() or the frame, and reads back what
 * the fakes recorded. The answers must be in place before the close, since the questions are asked
 * while it runs. A window that may go is awaited, because it can disappear after the closing call
 * has returned. The fixture is built anew for each test row, so document numbers and recorded
 * questions start over.
 */
#include "EditorFixture.h"

#include "core/app/Skeleton.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"
#include "desktop/widgets/TagToolbar.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

using Choice = MessageBox::UnsavedChoice;

// CtrlF4 goes through the keyboard and so depends on the focus; Area calls the document area
// directly and needs no focus.
enum class CloseBy { CtrlF4, Area };

// How the program is asked to end.
enum class ExitBy { ClosingTheFrame, FileExit };

// How a document is changed (or not) before it is closed.
enum class Change { None, TypedKey, TagButton, Clear, TypedThenUndone, ClearThenUndone };

// The start-up window takes the first number, so the first document made by fileNew() is
// Untitled:2.
const QString untitled2Question = QStringLiteral("Do you want to save the changes to \"Untitled:2\"?");

} // namespace

// Closing a document window or the frame while a document holds changes that were not saved.
class ClosingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test calls a slot ending in _data first to fill the table, then runs the slot of the same
    // name once per row, with init() and cleanup() around each run.
    void closingAChangedDocumentAsks_data();
    void closingAChangedDocumentAsks();
    void whatCountsAsAChange_data();
    void whatCountsAsAChange();
    void loadedFileClosesWithoutAQuestion();
    void closingTheFrameAsks_data();
    void closingTheFrameAsks();
    void eachQuestionShowsItsDocument_data();
    void eachQuestionShowsItsDocument();
    void aClosedDocumentKeepsOnlyItsSlot();

private:
    // Works on the document it is given, whereas close() acts on whichever window is active or has
    // the focus.
    void change(DocumentWindow *document, Change how);
    void close(CloseBy how);

    std::unique_ptr<EditorFixture> m_editor;
};

void ClosingTest::init()
{
    m_editor = std::make_unique<EditorFixture>();
    // If the start fails, Qt Test skips the test function, so no test works on a half-started
    // editor.
    QVERIFY(m_editor->start());
}

void ClosingTest::cleanup()
{
    // Ends the old editor before init() makes the next. Assignment alone would build the new
    // fixture while the old one was still alive.
    m_editor.reset();
}

// Makes the change the way a user would, by key presses and button clicks, so the editor's own
// tracking of changes is what gets tested.
void ClosingTest::change(DocumentWindow *document, Change how)
{
    ScintillaTextArea *text = document->textControl();
    const auto clear = [document] { document->toolbar()->button(QStringLiteral("NE"))->click(); };
    const auto undo = [text] { QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier); };
    switch (how) {
    case Change::None:
        break;
    case Change::TypedKey:
        QTest::keyClick(text, Qt::Key_X);
        break;
    case Change::TagButton:
        document->toolbar()->button(QStringLiteral("BR"))->click();
        break;
    case Change::Clear:
        clear();
        break;
    case Change::TypedThenUndone:
        // Two characters are typed and undo is pressed twice. whatCountsAsAChange() compares the
        // text afterwards, so a character left over would fail there.
        QTest::keyClicks(text, QStringLiteral("ab"));
        undo();
        undo();
        break;
    case Change::ClearThenUndone:
        clear();
        // A single undo has to bring back the whole cleared text.
        undo();
        break;
    }
}

void ClosingTest::close(CloseBy how)
{
    if (how == CloseBy::Area) {
        m_editor->frame.mdiArea()->closeActiveSubWindow();
        return;
    }
    // The key goes where a real press would go, to the widget with the focus. With no focus
    // anywhere the frame gets it, because keyClick() needs a widget.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &m_editor->frame;
    QTest::keyClick(target, Qt::Key_F4, Qt::ControlModifier);
}

void ClosingTest::closingAChangedDocumentAsks_data()
{
    // The values streamed into a row must follow the order and the types of these columns.
    QTest::addColumn<CloseBy>("closeBy");
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<std::optional<QString>>("saveAs");  // the Save dialog's answer; nothing is a cancel
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<bool>("closes");
    const QString path = QStringLiteral("/docs/page.htm");
    // Two ways of closing times five outcomes gives ten rows, named for example "Ctrl+F4, Cancel".
    for (const auto &[by, name] : {std::pair {CloseBy::CtrlF4, "Ctrl+F4"}, std::pair {CloseBy::Area, "close active"}}) {
        const auto row = [name](const char *what) { return QByteArray(name) + ", " + what; };
        QTest::newRow(row("Cancel").constData()) << by << Choice::Cancel << std::optional<QString>() << false << false;
        QTest::newRow(row("Discard").constData()) << by << Choice::Discard << std::optional<QString>() << false << true;
        QTest::newRow(row("Save, written").constData()) << by << Choice::Save << std::optional<QString>(path) << false << true;
        QTest::newRow(row("Save, dialog cancelled").constData()) << by << Choice::Save << std::optional<QString>() << false << false;
        // The same path as in the written row, but the write is refused, so the window has to stay
        // open with its text.
        QTest::newRow(row("Save, write fails").constData()) << by << Choice::Save << std::optional<QString>(path) << true << false;
    }
}

void ClosingTest::closingAChangedDocumentAsks()
{
    QFETCH(CloseBy, closeBy);
    QFETCH(Choice, choice);
    QFETCH(std::optional<QString>, saveAs);
    QFETCH(bool, writeFails);
    QFETCH(bool, closes);
    m_editor->fileNew();
    DocumentWindow *document = m_editor->active();
    // Focus can arrive after the window is made, and Ctrl+F4 is sent to the focused widget, so the
    // test waits for it.
    QTRY_COMPARE(QApplication::focusWidget(), document->textControl());
    change(document, Change::TypedKey);
    // Copied before the close, since the text control may be gone afterwards.
    const QByteArray text = document->textControl()->text();
    FakePlatform &fakes = m_editor->fakes;
    fakes.messages.choices = {choice};
    if (saveAs)
        fakes.fileDialog.answers = {saveAs};
    // Reading *saveAs needs a path, which the rows with writeFails set do have.
    if (writeFails)
        fakes.files.writeErrors.insert(*saveAs, QStringLiteral("No space left on device"));

    close(closeBy);

    QCOMPARE(fakes.messages.asked.size(), 1);
    QCOMPARE(fakes.messages.asked[0].message, untitled2Question);
    QCOMPARE(fakes.messages.asked[0].title, QStringLiteral("Velloran"));
    const bool saving = choice == Choice::Save;
    // Checks both directions: the dialog must appear for Save and must not appear for Cancel or
    // Discard.
    QCOMPARE(fakes.log.entries.contains(QStringLiteral("save dialog [Untitled.txt]")), saving);
    // The file holds the control's text followed by one more line ending.
    if (saving && saveAs && !writeFails)
        QCOMPARE(fakes.files.files.value(*saveAs), text + "\r\n");
    if (writeFails) {
        QCOMPARE(fakes.messages.shown.size(), 1);
        QCOMPARE(fakes.messages.shown[0].message, QStringLiteral("No space left on device"));
    }
    if (closes) {
        // The one window left is the start-up window.
        QTRY_COMPARE(m_editor->documents().size(), 1);
        // Only the pointer's value is compared here; the document itself may already be deleted.
        QVERIFY(!m_editor->documents().contains(document));
        QCOMPARE(m_editor->program.documents().openDocuments().size(), 1);
        return;
    }
    // Gives a late close time to happen; without the wait, a window about to vanish would still be
    // counted.
    QTest::qWait(settleMs);
    QCOMPARE(m_editor->documents().size(), 2);
    QCOMPARE(m_editor->active(), document);
    QCOMPARE(document->textControl()->text(), text);
    // Neither a cancelled question nor a failed save may mark the document as saved.
    QVERIFY(document->isModified());
    QCOMPARE(document->caption(), QStringLiteral("Untitled:2"));
    QCOMPARE(m_editor->program.documents().openDocuments().size(), 2);
}

void ClosingTest::whatCountsAsAChange_data()
{
    QTest::addColumn<bool>("startUpWindow");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("question");  // empty when none is asked
    QTest::newRow("start-up skeleton") << true << Change::None << "";
    QTest::newRow("new window untouched") << false << Change::None << "";
    QTest::newRow("key typed") << false << Change::TypedKey << untitled2Question;
    QTest::newRow("tag button") << false << Change::TagButton << untitled2Question;
    QTest::newRow("Clear") << false << Change::Clear << untitled2Question;
    QTest::newRow("typed, then undone") << false << Change::TypedThenUndone << "";
    QTest::newRow("Clear, then undone") << false << Change::ClearThenUndone << "";
    // The start-up window has no caption to name.
    QTest::newRow("key typed in the start-up window")
        << true << Change::TypedKey << "Do you want to save the changes to the untitled document?";
}

void ClosingTest::whatCountsAsAChange()
{
    QFETCH(bool, startUpWindow);
    QFETCH(Change, change);
    QFETCH(QString, question);
    if (!startUpWindow)
        m_editor->fileNew();
    DocumentWindow *document = m_editor->active();
    // Both kinds of window begin with the skeleton, which is also the text the undo rows must
    // return to.
    QCOMPARE(document->textControl()->text(), Skeleton::text);
    QTRY_COMPARE(QApplication::focusWidget(), document->textControl());
    // The column variable hides the method of the same name, hence this->.
    this->change(document, change);
    // Makes sure undo really restored the text, so that the missing question is due to that.
    if (change == Change::TypedThenUndone || change == Change::ClearThenUndone)
        QCOMPARE(document->textControl()->text(), Skeleton::text);

    close(CloseBy::CtrlF4);

    // Cancel is the answer, so a window that asks stays.
    QStringList asked;
    for (const FakeMessageBox::Shown &shown : m_editor->fakes.messages.asked)
        asked << shown.message;
    // Comparing whole lists also catches a second question, not just a wrong one.
    QCOMPARE(asked, question.isEmpty() ? QStringList() : QStringList {question});
    if (question.isEmpty())
        QTRY_VERIFY(!m_editor->documents().contains(document));
    else
        QCOMPARE(m_editor->active(), document);
}

// Filling a window from a file changes its text, yet must not count as a change by the user.
void ClosingTest::loadedFileClosesWithoutAQuestion()
{
    const QString path = QStringLiteral("/docs/page.htm");
    m_editor->fakes.files.files.insert(path, QByteArrayLiteral("<HTML>\r\n</HTML>\r\n"));
    m_editor->fakes.fileDialog.answers = {path};
    m_editor->action(QStringLiteral("mnuFOpen"))->trigger();
    DocumentWindow *document = m_editor->active();
    // The caption, here /DOCS/PAGE.HTM, proves the file was opened. Otherwise an untouched
    // start-up window could close without a question and pass.
    QCOMPARE(document->caption(), path.toUpper());

    close(CloseBy::Area);
    QTRY_VERIFY(!m_editor->documents().contains(document));
    QCOMPARE(m_editor->fakes.messages.asked.size(), 0);
}

void ClosingTest::closingTheFrameAsks_data()
{
    QTest::addColumn<QList<Choice>>("choices");  // for the start-up window, then Untitled:2
    QTest::addColumn<QString>("saveAs");         // the Save dialog's answer; empty is a cancel
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("exits");
    // Cancel at the first question ends the round, so the second document is never asked about.
    QTest::newRow("Cancel") << QList<Choice> {Choice::Cancel} << "" << 1 << false;
    QTest::newRow("Discard, then Cancel") << QList<Choice> {Choice::Discard, Choice::Cancel} << "" << 2 << false;
    QTest::newRow("Discard both") << QList<Choice> {Choice::Discard, Choice::Discard} << "" << 2 << true;
    QTest::newRow("Save cancelled") << QList<Choice> {Choice::Save} << "" << 1 << false;
    // The start-up window is not the active one, yet its own text is what is written.
    QTest::newRow("Save the first, Discard the second")
        << QList<Choice> {Choice::Save, Choice::Discard} << "/docs/first.htm" << 2 << true;
}

void ClosingTest::closingTheFrameAsks()
{
    QFETCH(QList<Choice>, choices);
    QFETCH(QString, saveAs);
    QFETCH(int, asked);
    QFETCH(bool, exits);
    // Taken now, because fileNew() below makes another window the active one.
    DocumentWindow *first = m_editor->active();
    change(first, Change::TypedKey);
    const QByteArray firstText = first->textControl()->text();
    m_editor->fileNew();
    change(m_editor->active(), Change::Clear);
    m_editor->fakes.messages.choices = choices;
    if (!saveAs.isEmpty())
        m_editor->fakes.fileDialog.answers = {saveAs};

    m_editor->frame.close();

    QStringList questions;
    for (const FakeMessageBox::Shown &shown : m_editor->fakes.messages.asked)
        questions << shown.message;
    const QStringList expected {"Do you want to save the changes to the untitled document?", untitled2Question};
    // With asked at 1, mid(0, 1) keeps only the start-up window's question; with 2 both must come,
    // in this order.
    QCOMPARE(questions, expected.mid(0, asked));
    QCOMPARE(m_editor->fakes.process.exits, exits ? 1 : 0);
    if (!saveAs.isEmpty())
        QCOMPARE(m_editor->fakes.files.files.value(saveAs), firstText + "\r\n");
    if (exits)
        return;
    QVERIFY(m_editor->frame.QMainWindow::isVisible());
    QCOMPARE(m_editor->documents().size(), 2);
    // In the row "Discard, then Cancel" this document was already given up, but as the exit was
    // called off it must still count as changed.
    QVERIFY(first->isModified());
    QVERIFY(m_editor->active()->isModified());
}

void ClosingTest::eachQuestionShowsItsDocument_data()
{
    QTest::addColumn<ExitBy>("exitBy");
    QTest::newRow("closing the frame") << ExitBy::ClosingTheFrame;
    QTest::newRow("File > Exit of the active window") << ExitBy::FileExit;
}

// Three windows are open, and the untouched start-up one must not be asked about, so two questions
// are expected.
void ClosingTest::eachQuestionShowsItsDocument()
{
    QFETCH(ExitBy, exitBy);
    m_editor->fileNew();
    change(m_editor->active(), Change::TypedKey);
    m_editor->fileNew();
    change(m_editor->active(), Change::TypedKey);
    DocumentWindow *third = m_editor->active();
    QCOMPARE(third->caption(), QStringLiteral("Untitled:3"));
    FakePlatform &fakes = m_editor->fakes;
    fakes.messages.choices = {Choice::Discard, Choice::Cancel};
    // What the user sees while each question is on screen: the active window, the frame's title and
    // whether that window is the one on top.
    QStringList seen;
    // Called while a question is open, which is the only time this state can be seen; after the
    // close the active window may be another.
    fakes.messages.whileAsking = [&] {
        DocumentWindow *active = m_editor->active();
        // Stacking order runs from bottom to top, so the last entry is the front window.
        const QList<QMdiSubWindow *> stack = m_editor->frame.mdiArea()->subWindowList(QMdiArea::StackingOrder);
        const bool onTop = active && !stack.isEmpty() && stack.last() == m_editor->subWindow(active)
            && active->isVisible() && m_editor->subWindow(active)->isMaximized();
        seen << (active ? active->caption() : QStringLiteral("none")) + QStringLiteral(" | ")
                    + m_editor->frame.windowTitle() + (onTop ? QStringLiteral(" | on top") : QString());
    };

    if (exitBy == ExitBy::ClosingTheFrame)
        m_editor->frame.close();
    else
        third->findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();

    // Untitled:3 was active when the exit began, so the first entry shows that Untitled:2 was
    // brought forward for its question.
    QCOMPARE(seen, (QStringList {"Untitled:2 | Corvane Velloran - [Untitled:2] | on top",
                                 "Untitled:3 | Corvane Velloran - [Untitled:3] | on top"}));
    QCOMPARE(fakes.messages.asked.size(), 2);
    QCOMPARE(fakes.messages.asked[0].message, untitled2Question);
    // Cancel on the second keeps the program running with that document in front.
    QCOMPARE(fakes.process.exits, 0);
    QTest::qWait(settleMs);
    QVERIFY(m_editor->frame.QMainWindow::isVisible());
    QCOMPARE(m_editor->active(), third);
    QCOMPARE(m_editor->frame.windowTitle(), QStringLiteral("Corvane Velloran - [Untitled:3]"));
    // Untitled:2 stays open too, although its answer was Discard.
    QCOMPARE(m_editor->documents().size(), 3);
}

// A day of opening and closing documents must not add up: the window with its text area and
// undo history goes, and what every window shows alike is made once, not kept per window in
// Qt's pixmap cache.
void ClosingTest::aClosedDocumentKeepsOnlyItsSlot()
{
    m_editor->fileNew();
    DocumentWindow *document = m_editor->active();
    // A QPointer turns null when its object is destroyed, which a plain pointer could not show.
    QPointer<DocumentWindow> window(document);
    QPointer<ScintillaTextArea> text(document->textControl());
    QTest::keyClicks(text, QStringLiteral("typed"));
    // Icons with equal cache keys share the same picture data. The key is read now because the
    // toolbar goes with its window.
    const qint64 openPicture = document->toolbar()->button(QStringLiteral("Open"))->icon().cacheKey();
    m_editor->fakes.messages.choices = {Choice::Discard};

    close(CloseBy::Area);

    QTRY_VERIFY(text.isNull());
    QVERIFY(window.isNull());
    // The closed document's slot stays but is empty, and the next document gets slot 3 instead of
    // filling slot 2 again.
    QCOMPARE(m_editor->program.documents().slotCount(), 2);
    QCOMPARE(m_editor->program.documents().document(2), nullptr);
    m_editor->fileNew();
    QCOMPARE(m_editor->program.documents().slotCount(), 3);
    for (DocumentWindow *open : m_editor->documents())
        QCOMPARE(open->toolbar()->button(QStringLiteral("Open"))->icon().cacheKey(), openPicture);
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(ClosingTest)
#include "tst_closing.moc"
