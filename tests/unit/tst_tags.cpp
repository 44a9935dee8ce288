/*
 * Checks the tag commands by loading bytes into a fake text area, selecting a range, and running
 * the command that a button key resolves to. Each key goes through the command table to a row of
 * the tag table, and that row is applied to the area. The tests then compare the resulting bytes,
 * the caret, the focus and the recorded calls. Two further tests walk both tables, checking that
 * keys and rows match and that no template holds a line break.
 */
#include "FakeTextArea.h"
#include "core/commands/CommandTable.h"
#include "core/commands/TableText.h"
#include "core/editing/TagCommands.h"
#include "core/editing/TagTable.h"

#include <QSet>
#include <QTest>

namespace {

// The sixteen tag buttons, by key.
const QStringList tagKeys {"H1", "H2", "H3", "B1", "I1", "C1", "M1", "HL1",
                           "OL", "LI", "HR", "BO", "IT", "BR", "MA", "NE"};

// The addresses come from the tag table while the markup around them is spelled out here, so a
// changed address does not fail these tests but changed markup does.
const QByteArray web = TableText::toBytes(TagTable::webAddress);
const QByteArray hyperlink = "<A Href=\"" + web + "\">Text Here</A>";
const QByteArray formButton = "<FORM METHOD=\"LINK\" ACTION=\"" + web
                              + "\"><INPUT TYPE=\"SUBMIT\" VALUE=\"Button Name\"></FORM>";
const QByteArray mailLink = "<Mailto:" + TableText::toBytes(TagTable::mailAddress) + ">";

// A text area holding the text with [start, start + length) selected, nothing recorded yet.
void prepare(FakeTextArea &area, const QByteArray &text, qsizetype start, qsizetype length)
{
    // The text must be in place before a range of it can be selected, and the calls are cleared
    // last so that the later comparisons see only what the command itself did.
    area.loadBytes(text);
    area.select(start, length);
    area.calls.clear();
}

// The row of the tag table that the button with that key runs; null when it runs none.
const TagCommand *tagOfButton(const QString &key)
{
    const std::optional<Command> command = CommandTable::forKey(key);
    // Null covers two cases: a key that the table does not know, and a known key such as "Open"
    // whose command is a file command and so has no tag.
    if (!command || !command->tag())
        return nullptr;
    // This is the address of the table's own row, not of a copy, which lets the table test compare
    // pointers.
    return &TagTable::command(*command->tag());
}

// Returns false without touching the area when the key runs no tag command, so callers wrap it in
// QVERIFY.
bool press(FakeTextArea &area, const QString &key)
{
    const TagCommand *command = tagOfButton(key);
    if (!command)
        return false;
    TagCommands::run(area, *command);
    return true;
}

} // namespace

class TagCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void tagCommand_data();
    void tagCommand();
    void clearDocument_data();
    void clearDocument();
    void everyCommandEndsWithFocus_data();
    void everyCommandEndsWithFocus();
    void keysAreExact_data();
    void keysAreExact();
    void tableHasEachKeyOnce();
    void templatesHaveNoLineBreak();
};

// Positions count bytes, with CR and LF as one each. For a tag pair the caret lands after the
// selected text and before the closing tag: for H2, start 4 + "<H2>" 4 + selection 7 = 15. For a
// single piece of markup it lands behind what was inserted.
void TagCommandsTest::tagCommand_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<qsizetype>("caret");

    QTest::newRow("H1 around the selected word") << "H1" << QByteArray("Welcome") << qsizetype(0) << qsizetype(7)
        << QByteArray("<H1>Welcome</H1>") << qsizetype(11);
    QTest::newRow("H2 inside a line") << "H2" << QByteArray("Say Welcome now") << qsizetype(4) << qsizetype(7)
        << QByteArray("Say <H2>Welcome</H2> now") << qsizetype(15);
    QTest::newRow("H3 on one character") << "H3" << QByteArray("ab") << qsizetype(1) << qsizetype(1)
        << QByteArray("a<H3>b</H3>") << qsizetype(6);
    // With no selection the caret ends between the two tags, ready for typing: 3 + 8 for
    // "<Strong>" = 11.
    QTest::newRow("BO with nothing selected") << "BO" << QByteArray("abcdef") << qsizetype(3) << qsizetype(0)
        << QByteArray("abc<Strong></Strong>def") << qsizetype(11);
    QTest::newRow("IT at the very end") << "IT" << QByteArray("Hello") << qsizetype(5) << qsizetype(0)
        << QByteArray("Hello<Em></Em>") << qsizetype(9);
    QTest::newRow("I1 with nothing selected") << "I1" << QByteArray("x") << qsizetype(0) << qsizetype(0)
        << QByteArray("<Img Src=\"\"></Image>x") << qsizetype(12);
    QTest::newRow("I1 around a selection") << "I1" << QByteArray("pic.gif") << qsizetype(0) << qsizetype(7)
        << QByteArray("<Img Src=\"\">pic.gif</Image>") << qsizetype(19);
    // The selection runs from 3 to 23 and takes in the second line's CR LF, so the closing tag
    // lands directly before "b". The caret is 3 + 8 + 20 = 31.
    QTest::newRow("C1 across several lines") << "C1" << QByteArray("a\r\nline one\r\nline two\r\nb")
        << qsizetype(3) << qsizetype(20)
        << QByteArray("a\r\n<Center>line one\r\nline two\r\n</Center>b") << qsizetype(31);
    QTest::newRow("M1 on a selection reaching the end") << "M1" << QByteArray("go scroll") << qsizetype(3)
        << qsizetype(6) << QByteArray("go <Marquee>scroll</Marquee>") << qsizetype(18);
    QTest::newRow("OL around the whole text") << "OL" << QByteArray("<Li>one\r\n<Li>two") << qsizetype(0)
        << qsizetype(16) << QByteArray("<Ol><Li>one\r\n<Li>two</Ol>") << qsizetype(20);
    QTest::newRow("H1 in an empty document") << "H1" << QByteArray() << qsizetype(0) << qsizetype(0)
        << QByteArray("<H1></H1>") << qsizetype(4);
    QTest::newRow("BR at the caret") << "BR" << QByteArray("onetwo") << qsizetype(3) << qsizetype(0)
        << QByteArray("one<Br>two") << qsizetype(7);
    // The selected two bytes are the CR LF itself, which the tag replaces: the caret is 3 + 4 = 7.
    QTest::newRow("BR replaces the selection") << "BR" << QByteArray("one\r\ntwo") << qsizetype(3) << qsizetype(2)
        << QByteArray("one<Br>two") << qsizetype(7);
    QTest::newRow("LI at the start") << "LI" << QByteArray("x") << qsizetype(0) << qsizetype(0)
        << QByteArray("<Li>x") << qsizetype(4);
    QTest::newRow("HR at the end") << "HR" << QByteArray("x") << qsizetype(1) << qsizetype(0)
        << QByteArray("x<Hr>") << qsizetype(5);
    QTest::newRow("HL1 at the caret") << "HL1" << QByteArray("ab") << qsizetype(1) << qsizetype(0)
        << QByteArray("a" + hyperlink + "b") << qsizetype(1 + hyperlink.size());
    QTest::newRow("MA replaces the selection") << "MA" << QByteArray("write to me") << qsizetype(9)
        << qsizetype(2) << QByteArray("write to " + mailLink) << qsizetype(9 + mailLink.size());
    QTest::newRow("B1 at the end") << "B1" << QByteArray("ab") << qsizetype(2) << qsizetype(0)
        << QByteArray("ab" + formButton) << qsizetype(2 + formButton.size());
    QTest::newRow("B1 replaces everything") << "B1" << QByteArray("old\r\ntext") << qsizetype(0) << qsizetype(9)
        << formButton << formButton.size();
}

void TagCommandsTest::tagCommand()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, length);
    QFETCH(QByteArray, expected);
    QFETCH(qsizetype, caret);

    FakeTextArea area;
    prepare(area, text, start, length);
    QVERIFY(press(area, key));
    QCOMPARE(area.text(), expected);
    QCOMPARE(area.selStart(), caret);
    // The selection is gone after each command, even where the selected text was kept between two
    // tags.
    QCOMPARE(area.selLength(), qsizetype(0));
    QVERIFY(area.hasFocus);
}

void TagCommandsTest::clearDocument_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("length");

    // Only the "<Body>" line is selected, yet the whole text must go: this command ignores the
    // selection.
    QTest::newRow("text with a selection") << QByteArray("<HTML>\r\n<Body>\r\n</HTML>\r\n") << qsizetype(8)
                                            << qsizetype(8);
    QTest::newRow("caret at the end") << QByteArray("abc") << qsizetype(3) << qsizetype(0);
    QTest::newRow("empty document") << QByteArray() << qsizetype(0) << qsizetype(0);
}

void TagCommandsTest::clearDocument()
{
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, length);

    FakeTextArea area;
    prepare(area, text, start, length);
    QVERIFY(press(area, QStringLiteral("NE")));
    QCOMPARE(area.text(), QByteArray());
    QCOMPARE(area.selStart(), qsizetype(0));
    QCOMPARE(area.selLength(), qsizetype(0));
    // The comparison is exact, so an additional call or another order fails as well.
    QCOMPARE(area.calls, (QStringList {"setText", "refresh", "giveFocus"}));
    QVERIFY(area.hasFocus);
}

void TagCommandsTest::everyCommandEndsWithFocus_data()
{
    QTest::addColumn<QString>("key");
    for (const QString &key : tagKeys)
        QTest::newRow(qPrintable(key)) << key;
}

void TagCommandsTest::everyCommandEndsWithFocus()
{
    QFETCH(QString, key);

    FakeTextArea area;
    // The selection covers "e", CR, LF and "t", so each command also meets a range that crosses a
    // line break.
    prepare(area, "one\r\ntwo", 2, 4);
    QVERIFY(press(area, key));
    QVERIFY(area.hasFocus);
    QCOMPARE(area.calls.last(), QStringLiteral("giveFocus"));
}

void TagCommandsTest::keysAreExact_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("lower case") << "h1";
    QTest::newRow("leading space") << " H1";
    QTest::newRow("trailing space") << "H1 ";
    QTest::newRow("empty") << "";
    QTest::newRow("prefix of a key") << "HL";
    QTest::newRow("key with more after it") << "HL1x";
    // Unlike the rows above, this key is in the command table; it gives null because its command
    // is not a tag.
    QTest::newRow("a file button") << "Open";
}

void TagCommandsTest::keysAreExact()
{
    QFETCH(QString, key);
    QCOMPARE(tagOfButton(key), nullptr);
}

void TagCommandsTest::tableHasEachKeyOnce()
{
    QSet<QString> seen;
    for (const TagCommand &command : TagTable::commands()) {
        // Looking a row up by its own tag must return that very row, so two rows with the same tag
        // would fail here.
        QCOMPARE(&TagTable::command(command.tag), &command);
        for (const ToolbarButton &button : CommandTable::toolbar()) {
            if (button.command != command.tag)
                continue;
            const QString key = TableText::toString(button.key);
            // The set is kept across all rows, so a key used by two buttons fails even when they
            // run different tags.
            QVERIFY2(!seen.contains(key), qPrintable(key));
            seen.insert(key);
            QCOMPARE(tagOfButton(key), &command);
        }
    }
    QCOMPARE(seen, QSet<QString>(tagKeys.begin(), tagKeys.end()));
}

void TagCommandsTest::templatesHaveNoLineBreak()
{
    for (const TagCommand &command : TagTable::commands()) {
        // Both the opening text and the closing part are checked; on failure the tag's number
        // tells which row it was.
        for (const QByteArray &part : {TableText::toBytes(command.text), TableText::toBytes(command.closing)})
            QVERIFY2(!part.contains('\r') && !part.contains('\n'), qPrintable(QString::number(int(command.tag))));
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TagCommandsTest)
#include "tst_tags.moc"
