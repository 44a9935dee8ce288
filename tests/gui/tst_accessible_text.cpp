/*
 * Loads bytes into a real text area and compares what its accessible text interface answers with
 * expected ranges and strings. Ranges are pairs of offsets, the end exclusive, and the text is
 * read as Latin-1, so an offset in the string is also an offset in the bytes. The table of units
 * covers lines, words, characters and the whole text; separate tests cover wrapping, attribute
 * runs and plain ranges. A new, shown area is made for every test row, so no text or width carries
 * over.
 */
#include "desktop/widgets/ScintillaTextArea.h"

#include <QAccessible>
#include <QTest>
#include <memory>

// The text area as a screen reader reads it: the characters, words and lines at, before and after
// an offset, asked through the same accessible text interface that the AT-SPI bridge uses.
class AccessibleTextTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void units_data();
    void units();
    void wrappedLineIsOneLine();
    void oneAttributeRunCoversTheText();
    void textBetweenOffsets_data();
    void textBetweenOffsets();

private:
    QAccessibleTextInterface *textInterface() const;

    // Held only between init() and cleanup(), and interfaces got from textInterface() last no
    // longer than it does.
    std::unique_ptr<ScintillaTextArea> m_area;
};

namespace {

using Boundary = QAccessible::TextBoundaryType;
using Range = QPair<int, int>;

// Each unit as the interface answers it: its text must be the bytes of its range.
struct Answer
{
    QString text;
    Range range;
};

using Ask = QString (QAccessibleTextInterface::*)(int, Boundary, int *, int *) const;

Answer ask(QAccessibleTextInterface *text, Ask question, int offset, Boundary boundary)
{
    // No expected range holds -2, so an interface that leaves the offsets unset fails the
    // comparison instead of passing by chance.
    int start = -2, end = -2;
    const QString said = (text->*question)(offset, boundary, &start, &end);
    return {said, {start, end}};
}

QString shown(Range range, QString text)
{
    // Line ends are spelled out to keep a failure message on one line: the first line of the CR LF
    // text shows as 0..8 "<HTML>\r\n". The text is filled in last, so a percent sign with a digit
    // in it is not taken for a place marker.
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QStringLiteral("%1..%2 \"%3\"").arg(range.first).arg(range.second).arg(text);
}

} // namespace

void AccessibleTextTest::initTestCase()
{
}

void AccessibleTextTest::init()
{
    m_area = std::make_unique<ScintillaTextArea>();
    m_area->resize(400, 300);
    m_area->show();
    // Waits for the window to be on screen, as wrapping depends on a laid-out widget.
    QVERIFY(QTest::qWaitForWindowExposed(m_area.get()));
}

void AccessibleTextTest::cleanup()
{
    m_area.reset();
}

QAccessibleTextInterface *AccessibleTextTest::textInterface() const
{
    // Qt keeps the interface it returns for a widget, so the caller must not delete it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_area.get());
    return accessible ? accessible->textInterface() : nullptr;
}

void AccessibleTextTest::units_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Boundary>("boundary");
    QTest::addColumn<int>("offset");
    // The three ranges are the answers for the unit at the offset, the one before it and the one
    // after it. Where there is no such unit, the range is empty and sits at the start of the text
    // for before, at its end for after.
    QTest::addColumn<Range>("at");
    QTest::addColumn<Range>("before");
    QTest::addColumn<Range>("after");

    const Boundary line = QAccessible::LineBoundary;
    const Boundary word = QAccessible::WordBoundary;
    const Boundary character = QAccessible::CharBoundary;
    // Sixteen bytes: the first line is 0..8 with its CR at 6 and LF at 7, the second 8..16, and
    // the empty last line starts at 16.
    const QByteArray crLf = "<HTML>\r\n<Head>\r\n";
    // Lines keep their line ends; a text that ends in one has an empty last line at its end.
    QTest::newRow("CR LF: first line") << crLf << line << 0 << Range {0, 8} << Range {0, 0} << Range {8, 16};
    QTest::newRow("CR LF: on the CR") << crLf << line << 6 << Range {0, 8} << Range {0, 0} << Range {8, 16};
    QTest::newRow("CR LF: on the LF") << crLf << line << 7 << Range {0, 8} << Range {0, 0} << Range {8, 16};
    QTest::newRow("CR LF: last line with its line end") << crLf << line << 8 << Range {8, 16} << Range {0, 8} << Range {16, 16};
    QTest::newRow("CR LF: the empty line at the end") << crLf << line << 16 << Range {16, 16} << Range {8, 16} << Range {16, 16};
    // Offsets beyond the text are taken as its end, so 99 answers just as 16 does.
    QTest::newRow("CR LF: past the end") << crLf << line << 99 << Range {16, 16} << Range {8, 16} << Range {16, 16};
    QTest::newRow("CR LF: -1 is the end") << crLf << line << -1 << Range {16, 16} << Range {8, 16} << Range {16, 16};
    QTest::newRow("lone CR") << QByteArray("a\rb") << line << 0 << Range {0, 2} << Range {0, 0} << Range {2, 3};
    QTest::newRow("last line without a line end") << QByteArray("a\rb") << line << 2 << Range {2, 3} << Range {0, 2} << Range {3, 3};
    QTest::newRow("the end of a last line without a line end") << QByteArray("a\rb") << line << 3 << Range {2, 3} << Range {0, 2} << Range {3, 3};
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << line << 1 << Range {0, 2} << Range {0, 0} << Range {2, 4};
    QTest::newRow("LF then CR are two line ends") << QByteArray("a\n\rb") << line << 2 << Range {2, 3} << Range {0, 2} << Range {3, 4};
    // The lines are 0..3, 3..5, 5..9 and 9..10. The second holds nothing but its CR LF, the third
    // two blanks and a CR LF.
    QTest::newRow("an empty line") << QByteArray("x\r\n\r\n  \r\ny") << line << 3 << Range {3, 5} << Range {0, 3} << Range {5, 9};
    QTest::newRow("a blank line") << QByteArray("x\r\n\r\n  \r\ny") << line << 6 << Range {5, 9} << Range {3, 5} << Range {9, 10};
    QTest::newRow("empty text: line") << QByteArray() << line << 0 << Range {0, 0} << Range {0, 0} << Range {0, 0};
    QTest::newRow("empty text: word") << QByteArray() << word << 0 << Range {0, 0} << Range {0, 0} << Range {0, 0};
    QTest::newRow("empty text: character") << QByteArray() << character << 5 << Range {0, 0} << Range {0, 0} << Range {0, 0};
    QTest::newRow("empty text: whole") << QByteArray() << QAccessible::NoBoundary << 0 << Range {0, 0} << Range {0, 0} << Range {0, 0};
    // The whole text is one unit, so nothing comes before or after it, whatever the offset.
    QTest::newRow("whole text") << crLf << QAccessible::NoBoundary << 3 << Range {0, 16} << Range {0, 0} << Range {16, 16};

    // A character is one byte, the CR and the LF of a line end too; at the end there is none.
    const QByteArray ab = "ab\r\n";
    QTest::newRow("first character") << ab << character << 0 << Range {0, 1} << Range {0, 0} << Range {1, 2};
    QTest::newRow("the CR") << ab << character << 2 << Range {2, 3} << Range {1, 2} << Range {3, 4};
    // Offset 4 is past the last byte: the answer there is empty, yet the character before it is
    // still the LF at 3..4.
    QTest::newRow("no character at the end") << ab << character << 4 << Range {4, 4} << Range {3, 4} << Range {4, 4};
    QTest::newRow("no character past the end") << ab << character << 7 << Range {4, 4} << Range {3, 4} << Range {4, 4};

    // Words end where Ctrl+Left and Ctrl+Right stop, with the blanks and line end after them.
    const QByteArray tags = "<Head>\r\n<Title>Your_Title_Here</Title>";
    QTest::newRow("punctuation is a word") << tags << word << 0 << Range {0, 1} << Range {0, 0} << Range {1, 5};
    QTest::newRow("word characters") << tags << word << 3 << Range {1, 5} << Range {0, 1} << Range {5, 8};
    // Offset 6 is the CR, which belongs to the bracket at 5, so the word is 5..8. The bracket that
    // opens the next line starts a new word at 8, though both are punctuation.
    QTest::newRow("a word keeps its line end") << tags << word << 6 << Range {5, 8} << Range {1, 5} << Range {8, 9};
    QTest::newRow("no word crosses a line end") << tags << word << 8 << Range {8, 9} << Range {5, 8} << Range {9, 14};
    // The name with its underscores is a single word of fifteen characters, 15..30. The two
    // punctuation characters after it, 30..32, form one word together.
    QTest::newRow("underscores are word characters") << tags << word << 20 << Range {15, 30} << Range {14, 15} << Range {30, 32};
    QTest::newRow("the last word") << tags << word << 37 << Range {37, 38} << Range {32, 37} << Range {38, 38};
    QTest::newRow("no word at the end") << tags << word << 38 << Range {38, 38} << Range {37, 38} << Range {38, 38};
    const QByteArray blanks = "  x  y.z\r\n";
    QTest::newRow("blanks that open a line") << blanks << word << 1 << Range {0, 2} << Range {0, 0} << Range {2, 5};
    // The x at 2 takes the blanks at 3 and 4 with it, and the next word, y, ends at 6, where the
    // full stop begins a word of its own.
    QTest::newRow("a word keeps the blanks after it") << blanks << word << 4 << Range {2, 5} << Range {0, 2} << Range {5, 6};
    // With no word before them on their line, the three blanks and the CR LF make up 3..8.
    QTest::newRow("a blank line is one word") << QByteArray("a\r\n   \r\nb") << word << 4 << Range {3, 8} << Range {0, 3} << Range {8, 9};
}

void AccessibleTextTest::units()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Boundary, boundary);
    QFETCH(int, offset);
    QFETCH(Range, at);
    QFETCH(Range, before);
    QFETCH(Range, after);
    m_area->loadBytes(bytes);
    QAccessibleTextInterface *text = textInterface();
    QVERIFY(text);

    const auto check = [&](Ask question, Range expected, const char *which) {
        const Answer answer = ask(text, question, offset, boundary);
        // The expected text is cut from the loaded bytes, so the rows state only ranges: 8..16 of
        // the CR LF text gives the second line with its line end.
        const QString expectedText = QString::fromLatin1(bytes.mid(expected.first, expected.second - expected.first));
        if (answer.range != expected || answer.text != expectedText)
            QFAIL(qPrintable(QLatin1StringView(which) + QStringLiteral(": expected ") + shown(expected, expectedText)
                             + QStringLiteral(", got ") + shown(answer.range, answer.text)));
    };
    // A failure leaves only the lambda, so the other two questions are still asked and reported.
    check(&QAccessibleTextInterface::textAtOffset, at, "at");
    check(&QAccessibleTextInterface::textBeforeOffset, before, "before");
    check(&QAccessibleTextInterface::textAfterOffset, after, "after");
}

void AccessibleTextTest::wrappedLineIsOneLine()
{
    // Ten groups of four letters and nine blanks make 49 bytes, and the CR LF brings the first
    // line to 51.
    const QByteArray bytes = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj\r\nnext";
    m_area->resize(120, 300);
    m_area->loadBytes(bytes);
    // Wrapping is worked out after the load, so the event loop needs a moment before the count is
    // read.
    QTest::qWait(50);
    // Without this check a wider area or smaller font would let the test pass with no wrapping at
    // all.
    QVERIFY2(m_area->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, 0UL) > 1, "the first line should wrap on screen");
    int start = -2, end = -2;
    // Offset 40 is the first i, well beyond the first screen row, yet the answer has to start at
    // 0.
    const QString line = textInterface()->textAtOffset(40, QAccessible::LineBoundary, &start, &end);
    QCOMPARE(Range(start, end), Range(0, 51));
    QCOMPARE(line, QString::fromLatin1(bytes.left(51)));
}

void AccessibleTextTest::oneAttributeRunCoversTheText()
{
    // A screen reader splits a line by the runs it covers: every character must be in one.
    m_area->loadBytes("<Head>\r\n<Body>");
    // The text is 14 bytes long, so these are its start, a place inside, its last character and
    // its end; the end too must give the full run.
    for (int offset : {0, 5, 13, 14}) {
        int start = -2, end = -2;
        textInterface()->attributes(offset, &start, &end);
        QCOMPARE(Range(start, end), Range(0, 14));
    }
}

void AccessibleTextTest::textBetweenOffsets_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a line with its CR LF") << 0 << 8 << QStringLiteral("<HTML>\r\n");
    // Only the end is -1 here: 8..-1 reads from the second line to the last byte, 8..16.
    QTest::newRow("-1 is the end") << 8 << -1 << QStringLiteral("<Head>\u00e9\u00ff");
    QTest::newRow("the end past the text") << 10 << 99 << QStringLiteral("ead>\u00e9\u00ff");
    QTest::newRow("empty range") << 3 << 3 << QString();
    // A start after the end gives nothing; the two are not swapped.
    QTest::newRow("reversed range") << 5 << 2 << QString();
    QTest::newRow("every byte as Latin-1") << 14 << 16 << QStringLiteral("\u00e9\u00ff");
}

void AccessibleTextTest::textBetweenOffsets()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, expected);
    // The last two bytes, at 14 and 15, are not valid UTF-8, so decoding them as anything but one
    // character per byte would show up in the result.
    m_area->loadBytes("<HTML>\r\n<Head>\xE9\xFF");
    QCOMPARE(textInterface()->text(start, end), expected);
}

QTEST_MAIN(AccessibleTextTest)
#include "tst_accessible_text.moc"
