/*
 * Drives a shown text area and checks that it keeps text as exact bytes, with one byte to a
 * character and to an offset. init() makes a new area for each test or data row, so no undo
 * history or selection carries over. Most tests load bytes, place the caret or selection, act
 * through a method, a key, an input method event or the clipboard, and then compare the whole text
 * and the caret. Text that comes in as Unicode is expected as single bytes where Latin-1 has the
 * character and as a numeric reference such as &#8364; where it has not. The last test rebuilds
 * the text from the area's edit signals alone and compares it after each step.
 */
#include "desktop/widgets/ScintillaTextArea.h"
#include "core/editing/TagCommands.h"
#include "EveryByte.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <memory>

// The document text area in its 8-bit model: bytes in, the same bytes out; offsets count bytes.
class TextAreaTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadBytesRoundTrips_data();
    void loadBytesRoundTrips();
    void offsetsCountBytes_data();
    void offsetsCountBytes();
    void selTextIsByteExact();
    void setTextIsOneUndoableEdit();
    void loadBytesLeavesNothingToUndo();
    void setTextEmptyLeavesNoSelection();
    void setSelStartClamps_data();
    void setSelStartClamps();
    void setSelTextPutsCaretAfterIt_data();
    void setSelTextPutsCaretAfterIt();
    void lineEndKeysTypeCrLf_data();
    void lineEndKeysTypeCrLf();
    void typedCharacter_data();
    void typedCharacter();
    void inputMethodCommit_data();
    void inputMethodCommit();
    void paste_data();
    void paste();
    void wrapsWordsWithoutHorizontalBar();
    void rectangularSelectionBecomesOneRun();
    void editsAreToldByteExact_data();
    void editsAreToldByteExact();

private:
    void select(qsizetype start, qsizetype length);

    std::unique_ptr<ScintillaTextArea> m_area;
};

namespace {

// Asks the Scintilla control directly, so that state can be checked without relying on the area's
// own methods. The fixed parameter types also settle which SendScintilla overload is called.
long send(ScintillaTextArea &area, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return area.SendScintilla(message, wParam, lParam);
}

} // namespace

// The size matters to the wrapping test, and waiting for the window lets the tests that depend on
// layout or display run on one that is really shown.
void TextAreaTest::init()
{
    m_area = std::make_unique<ScintillaTextArea>();
    m_area->resize(400, 300);
    m_area->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_area.get()));
}

void TextAreaTest::cleanup()
{
    m_area.reset();
}

// SCI_SETSEL takes the anchor and then the caret, so the caret ends up at start + length; a length
// of 0 just places it. Scintilla limits an end beyond the text to the text's end.
void TextAreaTest::select(qsizetype start, qsizetype length)
{
    send(*m_area, QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), long(start + length));
}

void TextAreaTest::loadBytesRoundTrips_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("every byte value") << everyByteValue();
    // std::reverse works in place, so the lambda reverses a local copy and returns it.
    QTest::newRow("every byte value backwards") << [] { QByteArray b = everyByteValue(); std::reverse(b.begin(), b.end()); return b; }();
    // The length is given because a QByteArray made from the bare literal would stop at the
    // leading NUL and be empty.
    QTest::newRow("NUL first and last") << QByteArray("\0abc\0", 5);
    QTest::newRow("only NULs") << QByteArray(7, '\0');
    // Lone CR, lone LF, CR LF and LF CR side by side: loading must not unify any of them.
    QTest::newRow("mixed line ends") << QByteArray("a\rb\nc\r\nd\n\re\r\r\n\n");
    QTest::newRow("empty") << QByteArray();
}

void TextAreaTest::loadBytesRoundTrips()
{
    QFETCH(QByteArray, bytes);
    m_area->loadBytes(bytes);
    QCOMPARE(m_area->text(), bytes);
    QCOMPARE(m_area->length(), bytes.size());
    QCOMPARE(m_area->selStart(), 0);
    QCOMPARE(m_area->selLength(), 0);

    // The undoable replacement keeps every byte too.
    m_area->loadBytes("x");
    // setText() replaces existing text by another route than loadBytes(), so it gets the same
    // bytes, with "x" in place to be replaced.
    m_area->setText(bytes);
    QCOMPARE(m_area->text(), bytes);
}

void TextAreaTest::offsetsCountBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("lineStarts");
    // Each line is 6 bytes and a two-byte line end, which gives starts at 0, 8 and 16; the empty
    // line after the last line end counts as a line.
    QTest::newRow("CR LF page") << QByteArray("<HTML>\r\n<Head>\r\n") << QList<int> {0, 8, 16};
    QTest::newRow("lone CR, lone LF, CR LF") << QByteArray("a\rb\nc\r\nd") << QList<int> {0, 2, 4, 7};
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QList<int> {0, 2, 3};
    // Two characters and CR LF put the next line at 4; stored as UTF-8 it would start at 6.
    QTest::newRow("Latin-1 bytes count one each") << QByteArray("\xE9\xFF\r\nx") << QList<int> {0, 4};
}

// Checks the mapping both ways: from line number to offset, and from the caret set at that offset
// back to the line number.
void TextAreaTest::offsetsCountBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, lineStarts);
    m_area->loadBytes(bytes);
    QCOMPARE(int(send(*m_area, QsciScintillaBase::SCI_GETLINECOUNT)), lineStarts.size());
    for (int line = 0; line < lineStarts.size(); ++line) {
        QCOMPARE(int(send(*m_area, QsciScintillaBase::SCI_POSITIONFROMLINE, line)), lineStarts[line]);
        m_area->setSelStart(lineStarts[line]);
        QCOMPARE(m_area->selStart(), lineStarts[line]);
        QCOMPARE(int(send(*m_area, QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(m_area->selStart()))), line);
    }
}

void TextAreaTest::selTextIsByteExact()
{
    // Eight bytes, counted explicitly because of the NUL in the middle.
    const QByteArray bytes("ab\0\xFF\r\ncd", 8);
    m_area->loadBytes(bytes);
    // Runs from "b" to "c" across the NUL, the 0xFF and the CR LF, so text cut off at the NUL
    // would show in the comparison.
    select(1, 6);
    QCOMPARE(m_area->selStart(), 1);
    QCOMPARE(m_area->selLength(), 6);
    QCOMPARE(m_area->selText(), bytes.mid(1, 6));
}

void TextAreaTest::setTextIsOneUndoableEdit()
{
    const QByteArray old("old\r\ntext");
    m_area->loadBytes(old);
    // A selection is in place first, so the checks below prove that setText() drops it and moves
    // the caret to 0.
    select(2, 3);
    m_area->setText(QByteArrayLiteral("new"));
    QCOMPARE(m_area->text(), QByteArray("new"));
    QCOMPARE(m_area->selStart(), 0);
    QCOMPARE(m_area->selLength(), 0);
    QVERIFY(m_area->isModified());

    // A single Undo has to bring back the whole old text; a removal and an insertion recorded as
    // separate steps would leave the text empty here.
    QTest::keyClick(m_area.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_area->text(), old);
    // Loading set the save point, and Undo has returned to it, so the text counts as unmodified
    // again.
    QVERIFY(!m_area->isModified());
    send(*m_area, QsciScintillaBase::SCI_REDO);
    QCOMPARE(m_area->text(), QByteArray("new"));
}

void TextAreaTest::loadBytesLeavesNothingToUndo()
{
    m_area->loadBytes("first");
    // Leaves an undo step and a modified text behind, both of which the second load must clear.
    m_area->setSelText("typed ");
    m_area->loadBytes("second");
    QVERIFY(!send(*m_area, QsciScintillaBase::SCI_CANUNDO));
    QVERIFY(!m_area->isModified());
    // With no step left, the key must change nothing: neither "typed " nor "first" may come back.
    QTest::keyClick(m_area.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_area->text(), QByteArray("second"));
}

void TextAreaTest::setTextEmptyLeavesNoSelection()
{
    m_area->loadBytes("some text");
    // Selects "text", the last four bytes, so the old selection lies wholly in what is about to
    // disappear.
    select(5, 4);
    m_area->setText(QByteArray());
    QCOMPARE(m_area->text(), QByteArray());
    QCOMPARE(m_area->selStart(), 0);
    QCOMPARE(m_area->selLength(), 0);
}

void TextAreaTest::setSelStartClamps_data()
{
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<qsizetype>("caret");
    // The test's text is 10 bytes long, so valid carets run from 0 to 10 inclusive. The casts are
    // needed because QTest requires each value to have exactly its column's type.
    QTest::newRow("inside") << qsizetype(3) << qsizetype(3);
    QTest::newRow("at the end") << qsizetype(10) << qsizetype(10);
    QTest::newRow("past the end") << qsizetype(11) << qsizetype(10);
    QTest::newRow("far past the end") << qsizetype(100000) << qsizetype(10);
    QTest::newRow("before the start") << qsizetype(-4) << qsizetype(0);
}

void TextAreaTest::setSelStartClamps()
{
    QFETCH(qsizetype, offset);
    QFETCH(qsizetype, caret);
    m_area->loadBytes("0123\r\n6789");
    // Setting the start must also collapse an existing selection, not merely move it.
    select(1, 2);
    m_area->setSelStart(offset);
    QCOMPARE(m_area->selStart(), caret);
    QCOMPARE(m_area->selLength(), 0);
}

void TextAreaTest::setSelTextPutsCaretAfterIt_data()
{
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("at the caret") << qsizetype(3) << qsizetype(0) << QByteArray("<Br>") << QByteArray("abc<Br>def");
    QTest::newRow("at the start") << qsizetype(0) << qsizetype(0) << QByteArray("x") << QByteArray("xabcdef");
    QTest::newRow("at the end") << qsizetype(6) << qsizetype(0) << QByteArray("\r\n") << QByteArray("abcdef\r\n");
    // The result literal is split after \xFF because b, c, d, e and f are hex digits and would be
    // read as part of the escape.
    QTest::newRow("bytes with NUL") << qsizetype(1) << qsizetype(0) << QByteArray("\0\xFF", 2) << QByteArray("a\0\xFF" "bcdef", 8);
    // "bcd" gives way to "XY", so the caret is expected at 1 + 2 = 3, just before "ef".
    QTest::newRow("replaces the selection") << qsizetype(1) << qsizetype(3) << QByteArray("XY") << QByteArray("aXYef");
    QTest::newRow("deletes the selection") << qsizetype(2) << qsizetype(2) << QByteArray() << QByteArray("abef");
}

void TextAreaTest::setSelTextPutsCaretAfterIt()
{
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, length);
    QFETCH(QByteArray, inserted);
    QFETCH(QByteArray, result);
    m_area->loadBytes("abcdef");
    select(start, length);
    m_area->setSelText(inserted);
    QCOMPARE(m_area->text(), result);
    // Counted from the start of the replaced run, whatever its length was; for a plain deletion
    // the caret stays at start.
    QCOMPARE(m_area->selStart(), start + inserted.size());
    QCOMPARE(m_area->selLength(), 0);
}

void TextAreaTest::lineEndKeysTypeCrLf_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
    // The keypad's Enter is a key of its own and arrives with a modifier, so it has to be handled
    // besides Return.
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Shift+Return") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TextAreaTest::lineEndKeysTypeCrLf()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // A lone LF already in the text stays as it is.
    m_area->loadBytes("ab\ncd");
    m_area->setSelStart(1);
    QTest::keyClick(m_area.get(), key, modifiers);
    // The new line end is CR LF although the text holds only an LF, and the caret moves by two
    // bytes, from 1 to 3, to stand after both.
    QCOMPARE(m_area->text(), QByteArray("a\r\nb\ncd"));
    QCOMPARE(m_area->selStart(), 3);
}

void TextAreaTest::typedCharacter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qsizetype>("selected");
    QTest::addColumn<QByteArray>("result");
    // The euro sign is not in Latin-1, so it is written as a reference to its code point: 0x20AC
    // is 8364 in decimal.
    QTest::newRow("euro sign") << 0x20AC << QStringLiteral("\u20AC") << qsizetype(0) << QByteArray("ab&#8364;cd");
    QTest::newRow("euro sign over a selection") << 0x20AC << QStringLiteral("\u20AC") << qsizetype(1) << QByteArray("ab&#8364;d");
    // QString holds this character as two UTF-16 units, which must come out as one reference,
    // 128512 for 0x1F600. The row passes 0 as the key, so the text alone decides what is typed.
    QTest::newRow("outside the BMP") << 0 << QString::fromUcs4(U"\U0001F600") << qsizetype(0) << QByteArray("ab&#128512;cd");
    // Split after \xE9, since the "c" and "d" that follow would otherwise count as hex digits of
    // the escape.
    QTest::newRow("Latin-1 e acute") << int(Qt::Key_Eacute) << QStringLiteral("\u00E9") << qsizetype(0) << QByteArray("ab\xE9" "cd");
    QTest::newRow("Latin-1 y diaeresis") << int(Qt::Key_ydiaeresis) << QStringLiteral("\u00FF") << qsizetype(0) << QByteArray("ab\xFF" "cd");
    QTest::newRow("ASCII") << int(Qt::Key_X) << QStringLiteral("x") << qsizetype(0) << QByteArray("abxcd");
}

void TextAreaTest::typedCharacter()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(qsizetype, selected);
    QFETCH(QByteArray, result);
    m_area->loadBytes("abcd");
    select(2, selected);
    // Key and text are passed separately, which lets a character outside ASCII arrive with the
    // text a real key press would carry.
    QTest::sendKeyEvent(QTest::Click, m_area.get(), Qt::Key(key), typed, Qt::NoModifier);
    QCOMPARE(m_area->text(), result);
    // What follows the caret is "cd" less the selected bytes. For the euro sign over "c" the
    // result has 10 bytes, so the caret is at 10 - 2 + 1 = 9, before the "d".
    QCOMPARE(m_area->selStart(), result.size() - 2 + selected);
    QCOMPARE(m_area->selLength(), 0);
}

void TextAreaTest::inputMethodCommit_data()
{
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("euro sign") << QStringLiteral("\u20AC") << QByteArray("ab&#8364;cd");
    // One commit with both kinds of character: the first stays a single byte and only the second
    // becomes a reference.
    QTest::newRow("Latin-1 and euro") << QStringLiteral("\u00E9\u20AC") << QByteArray("ab\xE9&#8364;cd");
    QTest::newRow("Latin-1 e acute") << QStringLiteral("\u00E9") << QByteArray("ab\xE9" "cd");
}

void TextAreaTest::inputMethodCommit()
{
    QFETCH(QString, committed);
    QFETCH(QByteArray, result);
    m_area->loadBytes("abcd");
    m_area->setSelStart(2);
    // Composed text arrives as an input method event and not as a key press, so it needs the same
    // conversion on a path of its own.
    QInputMethodEvent event;
    event.setCommitString(committed);
    QCoreApplication::sendEvent(m_area.get(), &event);
    QCOMPARE(m_area->text(), result);
    QCOMPARE(m_area->selStart(), result.size() - 2);
}

void TextAreaTest::paste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("euro sign inside") << QStringLiteral("a\u20ACb") << QByteArray("[a&#8364;b]");
    QTest::newRow("Latin-1 only") << QStringLiteral("\u00E9t\u00E9") << QByteArray("[\xE9t\xE9]");
    QTest::newRow("LF becomes CR LF") << QStringLiteral("x\ny") << QByteArray("[x\r\ny]");
    // Both conversions have to work within one paste, not just each by itself.
    QTest::newRow("LF becomes CR LF beside a euro sign") << QStringLiteral("\u20AC\ny") << QByteArray("[&#8364;\r\ny]");
}

void TextAreaTest::paste()
{
    QFETCH(QString, clipboard);
    QFETCH(QByteArray, result);
    m_area->loadBytes("[]");
    // Between the brackets, so the pasted text must end up inside them and the caret directly
    // before the closing one.
    m_area->setSelStart(1);
    // The clipboard is shared by the whole application, so each row sets its own text before
    // pasting.
    QGuiApplication::clipboard()->setText(clipboard);
    m_area->paste();
    QCOMPARE(m_area->text(), result);
    QCOMPARE(m_area->selStart(), result.size() - 1);
}

void TextAreaTest::wrapsWordsWithoutHorizontalBar()
{
    // 2000 bytes without a line end, far more than fits across the 400 pixel wide area.
    m_area->loadBytes(QByteArray("word ").repeated(400));
    QCOMPARE(send(*m_area, QsciScintillaBase::SCI_GETWRAPMODE), long(QsciScintillaBase::SC_WRAP_WORD));
    QVERIFY(!send(*m_area, QsciScintillaBase::SCI_GETHSCROLLBAR));
    // Scintilla's own setting and Qt's scroll bar policy are separate, so both are checked, and
    // then the bar itself.
    QCOMPARE(m_area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!m_area->horizontalScrollBar()->isVisible());
    // The long line is laid out on several display lines rather than scrolled sideways.
    QTRY_VERIFY(send(*m_area, QsciScintillaBase::SCI_WRAPCOUNT, 0) > 1);
}

void TextAreaTest::rectangularSelectionBecomesOneRun()
{
    // Alt+Shift+arrows make a rectangle; a tag must then wrap exactly the text it reads.
    m_area->loadBytes("abcd\r\nefgh\r\nijkl");
    m_area->setSelStart(1);
    QTest::keyClick(m_area.get(), Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(m_area.get(), Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(m_area.get(), Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    const QByteArray selected = m_area->selText();
    // The caret goes from 1 down to 7 and right to 9. The rectangle covers "bc" and "fg", but the
    // text read is the plain run from 1 to 9, line end included.
    QCOMPARE(selected, QByteArray("bcd\r\nefg"));

    // Straight away, before the widget has shown the selection.
    TagCommands::wrapSelection(*m_area, "<Strong>", "</Strong>");

    QByteArray expected = QByteArray("abcd\r\nefgh\r\nijkl");
    // The tags belong once around the whole run, "a<Strong>bcd" to "efg</Strong>h", and not around
    // the part on each row.
    expected.replace(expected.indexOf(selected), selected.size(), "<Strong>" + selected + "</Strong>");
    QCOMPARE(m_area->text(), expected);

    // Once shown, the rectangle is turned into the same run.
    m_area->setSelStart(1);
    QTest::keyClick(m_area.get(), Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    // The change happens when the widget is displayed, so the check waits for it.
    QTRY_COMPARE(send(*m_area, QsciScintillaBase::SCI_GETSELECTIONMODE), long(QsciScintillaBase::SC_SEL_STREAM));
    // A rectangle holds one selection for each row it touches; a single one shows that none of the
    // rows is left over.
    QCOMPARE(send(*m_area, QsciScintillaBase::SCI_GETSELECTIONS), 1L);
}


// The actions a row of the edit test can string together; each runs on the text the previous one
// left.
enum class Step { Type, Paste, Backspace, DeleteSelection, Undo, Redo, Load, MarkUnmodified };
// Registers Step with Qt's metatype system, through which QTest passes its data columns; it has to
// stand outside any class or function.
Q_DECLARE_METATYPE(Step)

void TextAreaTest::editsAreToldByteExact_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("edits");       // how many were told
    QTest::addColumn<int>("backToSaved"); // how often Undo or Redo reached the save point

    QTest::newRow("typing and a paste of every byte") << QList<Step> {Step::Type, Step::Paste} << 2 << 0;
    QTest::newRow("deletions") << QList<Step> {Step::Paste, Step::Backspace, Step::DeleteSelection} << 3 << 0;
    // Undo steps are told as edits too, so two changes and two Undos make 4. Only the second Undo
    // reaches the loaded text, which gives one return to the save point.
    QTest::newRow("Undo back to the loaded text") << QList<Step> {Step::Type, Step::Paste, Step::Undo, Step::Undo} << 4 << 1;
    // Each of the two Undos lands on the loaded text, so the return is told twice.
    QTest::newRow("Redo away and Undo back again")
        << QList<Step> {Step::Paste, Step::Undo, Step::Redo, Step::Undo} << 4 << 2;
    // Only the typing is told. The load leaves an unmodified text, yet must not be reported as a
    // return to the save point.
    QTest::newRow("a load is no edit") << QList<Step> {Step::Type, Step::Load} << 1 << 0;
    // Marking moves the save point to the text with one "x", so the later Undo of the second "x"
    // reaches it although the loaded text is still one step away.
    QTest::newRow("marking the save point is no return to it")
        << QList<Step> {Step::Type, Step::MarkUnmodified, Step::Type, Step::Undo} << 3 << 1;
}

void TextAreaTest::editsAreToldByteExact()
{
    QFETCH(QList<Step>, steps);
    QFETCH(int, edits);
    QFETCH(int, backToSaved);
    const QByteArray loaded = QByteArray("ab\0\xFF\r\ncd", 8);
    // Loaded before the signals are connected, so the copy and the area start from the same bytes
    // with both counters at 0.
    m_area->loadBytes(loaded);
    // The copy the edits are told to, built from them alone.
    QByteArray copy = loaded;
    int told = 0;
    int saved = 0;
    connect(m_area.get(), &ScintillaTextArea::textEdited, this,
            [&](qsizetype position, qsizetype removed, const QByteArray &inserted) {
                ++told;
                // One replace covers every kind of edit: an insertion removes 0 bytes and a
                // deletion inserts none. A wrong offset or length would spoil the copy for the
                // comparison below.
                copy.replace(position, removed, inserted);
            });
    connect(m_area.get(), &ScintillaTextArea::backToSaved, this, [&] { ++saved; });
    for (Step step : steps) {
        switch (step) {
        case Step::Type:
            // In the freshly loaded text this is between the NUL and the 0xFF, so the offset told
            // must count the NUL.
            m_area->setSelStart(3);
            QTest::keyClicks(m_area.get(), QStringLiteral("x"));
            break;
        case Step::Paste:
            m_area->setSelStart(2);
            m_area->setSelText(everyByteValue());
            break;
        case Step::Backspace:
            // The row has just pasted, so this deletes the last pasted byte.
            QTest::keyClick(m_area.get(), Qt::Key_Backspace);
            break;
        case Step::DeleteSelection:
            // Begins before the paste position, so the deleted run takes in a byte of the loaded
            // text along with pasted ones, NUL included.
            select(1, 200);
            QTest::keyClick(m_area.get(), Qt::Key_Delete);
            break;
        case Step::Undo:
            m_area->undo();
            break;
        case Step::Redo:
            m_area->redo();
            break;
        case Step::Load:
            m_area->loadBytes(everyByteValue());
            // Set by hand because a load is not told as an edit; without this the comparison after
            // the step would fail.
            copy = everyByteValue();
            break;
        case Step::MarkUnmodified:
            m_area->setUnmodified();
            break;
        }
        // Told once the event that made the change is done.
        QCoreApplication::processEvents();
        // Compared after each step and not only at the end, so a failure shows at the first edit
        // that was told wrongly or not at all.
        QCOMPARE(copy, m_area->text());
    }
    QCOMPARE(told, edits);
    QCOMPARE(saved, backToSaved);
}

QTEST_MAIN(TextAreaTest)
#include "tst_textarea.moc"
