/*
 * Drives the toolbar of a real document window through an EditorFixture that is built anew for
 * each test function and data row. Buttons are found by key, clicked, and judged by what the text
 * area, the focus and the fixture's fakes hold afterwards. One table of tag cases feeds two tests:
 * one with a selected word, one with a bare caret in a fresh page. Positions are byte offsets into
 * the text, so the expected caret is worked out from the lengths of the byte strings. The last
 * test compares the icons with the picture files, pixel by pixel.
 */
#include "EditorFixture.h"

#include "core/app/Skeleton.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"
#include "desktop/widgets/TagToolbar.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>

// The document window's toolbar: every button reaches its command in its own window.
class ToolbarTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttons_data();
    void buttons();
    void tagButtonWithSelection_data();
    void tagButtonWithSelection();
    void tagButtonAtTheStartCaret_data();
    void tagButtonAtTheStartCaret();
    void clearEmptiesTheDocumentUndoably();
    void fileButtons_data();
    void fileButtons();
    void exitButtonEndsTheProgram();
    void buttonChangesOnlyItsOwnWindow_data();
    void buttonChangesOnlyItsOwnWindow();
    void mouseClickKeepsFocusAndSelection_data();
    void mouseClickKeepsFocusAndSelection();
    void picturesAreTheFilesOwn_data();
    void picturesAreTheFilesOwn();

private:
    QToolButton *button(const QString &key) const;
    void select(qsizetype start, qsizetype length) const;

    std::unique_ptr<EditorFixture> m_editor;
};

namespace {

// A wrap leaves the caret before its closing text; an insert or a clear leaves it at the end.
struct TagCase
{
    const char *key;
    QByteArray inserted;
    // How many bytes before the end of the inserted text the caret stands: 9 for BO, the length of
    // "</Strong>", and 0 where nothing is wrapped.
    qsizetype caretBack;
};

// Shared by both tag button tests, so a new tag needs one row here and is tried with and without a
// selection.
QList<TagCase> tagCases()
{
    return {
        {"H1", "<H1>|</H1>", 5},
        {"H2", "<H2>|</H2>", 5},
        {"H3", "<H3>|</H3>", 5},
        {"B1", "<FORM METHOD=\"LINK\" ACTION=\"http://www.example.com/\"><INPUT TYPE=\"SUBMIT\" VALUE=\"Button Name\"></FORM>", 0},
        {"I1", "<Img Src=\"\">|</Image>", 8},
        {"C1", "<Center>|</Center>", 9},
        {"M1", "<Marquee>|</Marquee>", 10},
        {"HL1", "<A Href=\"http://www.example.com/\">Text Here</A>", 0},
        {"OL", "<Ol>|</Ol>", 5},
        {"LI", "<Li>", 0},
        {"HR", "<Hr>", 0},
        {"BO", "<Strong>|</Strong>", 9},
        {"IT", "<Em>|</Em>", 5},
        {"BR", "<Br>", 0},
        {"MA", "<Mailto:someone@example.com>", 0},
    };
}

// "|" marks where a wrap puts the selected text.
QByteArray fill(QByteArray inserted, const QByteArray &selected)
{
    // Without a marker nothing is replaced and the selected text drops out of the result: LI gives
    // "<Li>" whatever was selected. An empty selection just removes the marker, so BO becomes
    // "<Strong></Strong>".
    return inserted.replace('|', selected);
}

} // namespace

void ToolbarTest::init()
{
    m_editor = std::make_unique<EditorFixture>();
    // A failure here makes Qt Test skip the test function, which would otherwise work on an editor
    // that did not start.
    QVERIFY(m_editor->start());
}

void ToolbarTest::cleanup()
{
    // Ends the editor before the next init() builds its successor; assigning over it there would
    // have both alive for a moment.
    m_editor.reset();
}

QToolButton *ToolbarTest::button(const QString &key) const
{
    return m_editor->active()->toolbar()->button(key);
}

void ToolbarTest::select(qsizetype start, qsizetype length) const
{
    // The message takes two positions, not a start and a length: select(6, 5) sends 6 and 11. The
    // second is where the caret ends up.
    m_editor->activeText()->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start),
                                          long(start + length));
}

void ToolbarTest::buttons_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("toolTips");
    // The three lists are matched by index: entry 1 is the key NE with the caption Clear and the
    // tip Clear The Screen. Print has an empty tip, which keeps its place so that the later tips
    // stay aligned.
    QTest::newRow("left to right") << QStringList {"Open", "NE", "Save", "Exit", "Print", "H1", "H2", "H3", "B1", "I1",
                                                   "C1", "M1", "HL1", "OL", "LI", "HR", "BO", "IT", "BR", "MA"}
                                   << QStringList {"Open", "Clear", "Save", "Exit", "Print", "H1", "H2", "H3", "Button",
                                                   "Image", "Center", "Marq", "Link", "List", "Item", "HRule", "Bold",
                                                   "Italic", "Break", "MailTo"}
                                   << QStringList {"Open Existing File", "Clear The Screen", "Save Current File",
                                                   "Get Me Outta Here", "", "Size 1 Heading", "Size 2 Heading Text",
                                                   "Size 3 Heading Text", "Place Command Button On Page",
                                                   "Place Image On Page", "Center The Selected Text Or Item",
                                                   "Marquee For Use With Internet Explorer", "Insert A Hyperlink",
                                                   "Begin An Ordered List", "List An Item In An Ordered List",
                                                   "Insert A Horizontal Rule", "Make Selected Text Bold",
                                                   "Italicize Selected Text", "Insert A Line Break",
                                                   "Insert A MailTo Link"};
}

void ToolbarTest::buttons()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, toolTips);
    QList<QToolButton *> shown = m_editor->active()->toolbar()->findChildren<QToolButton *>();
    QCOMPARE(shown.size(), keys.size());
    // Reading order: row by row, left to right.
    std::sort(shown.begin(), shown.end(), [](const QToolButton *a, const QToolButton *b) {
        // Pairs compare y first and x only on a tie, so the buttons of a row must share the very
        // same y.
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(shown[i], button(keys[i]));
        QCOMPARE(shown[i]->text(), captions[i]);
        QCOMPARE(shown[i]->toolTip(), toolTips[i]);
        QVERIFY(shown[i]->isVisible());
    }
    QVERIFY(!button(QStringLiteral("Print"))->icon().isNull());
    QVERIFY(button(QStringLiteral("H1"))->icon().isNull());
}

void ToolbarTest::tagButtonWithSelection_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<qsizetype>("caret");
    // "Hello World" with "World" selected: a wrap encloses it, an insert replaces it.
    for (const TagCase &c : tagCases()) {
        const QByteArray result = "Hello " + fill(c.inserted, "World") + "!";
        // Counted from the end: minus 1 for the "!" and minus the closing tag. For BO the result
        // has 29 bytes, so the caret is at 29 - 1 - 9 = 19, right after "World"; for LI it is 11 -
        // 1 - 0 = 10, right after "<Li>".
        QTest::newRow(c.key) << QString::fromLatin1(c.key) << result << result.size() - 1 - c.caretBack;
    }
}

void ToolbarTest::tagButtonWithSelection()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, result);
    QFETCH(qsizetype, caret);
    ScintillaTextArea *text = m_editor->activeText();
    text->loadBytes("Hello World!");
    select(6, 5);
    button(key)->click();
    QCOMPARE(text->text(), result);
    QCOMPARE(text->selStart(), caret);
    QCOMPARE(text->selLength(), 0);
    QCOMPARE(QApplication::focusWidget(), text);
}

void ToolbarTest::tagButtonAtTheStartCaret_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<qsizetype>("caretBack");
    for (const TagCase &c : tagCases())
        QTest::newRow(c.key) << QString::fromLatin1(c.key) << fill(c.inserted, {}) << c.caretBack;
}

void ToolbarTest::tagButtonAtTheStartCaret()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, inserted);
    QFETCH(qsizetype, caretBack);
    // A new page has its caret on the blank line inside the body.
    ScintillaTextArea *text = m_editor->activeText();
    QCOMPARE(text->text(), Skeleton::text);
    QCOMPARE(text->selStart(), Skeleton::caretOffset);
    button(key)->click();
    QByteArray result = Skeleton::text;
    result.insert(Skeleton::caretOffset, inserted);
    QCOMPARE(text->text(), result);
    // For H1 the 9 bytes "<H1></H1>" go in and the caret stands 9 - 5 = 4 bytes past the old one,
    // between the tags.
    QCOMPARE(text->selStart(), Skeleton::caretOffset + inserted.size() - caretBack);
}

void ToolbarTest::clearEmptiesTheDocumentUndoably()
{
    ScintillaTextArea *text = m_editor->activeText();
    // A partial selection shows that the button empties the whole document and not just the
    // selected part.
    select(10, 20);
    button(QStringLiteral("NE"))->click();
    QCOMPARE(text->text(), QByteArray());
    QCOMPARE(text->selStart(), 0);
    QCOMPARE(text->selLength(), 0);
    QCOMPARE(QApplication::focusWidget(), text);

    // A single undo must bring back the whole page, so the clearing has to be one undo step.
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text->text(), Skeleton::text);
}

void ToolbarTest::fileButtons_data()
{
    QTest::addColumn<QString>("key");
    // What the command leaves in the platform log.
    QTest::addColumn<QString>("logged");
    QTest::newRow("Open") << "Open" << "open dialog []";
    QTest::newRow("Save") << "Save" << "save dialog []";
    QTest::newRow("Print") << "Print" << "print dialog 8";
}

void ToolbarTest::fileButtons()
{
    QFETCH(QString, key);
    QFETCH(QString, logged);
    // The file dialogs answer cancel and printing goes to the fake printer: the text stays as it is.
    ScintillaTextArea *text = m_editor->activeText();
    const QStringList before = m_editor->fakes.log.entries;
    button(key)->click();
    QCOMPARE(text->text(), Skeleton::text);
    QCOMPARE(m_editor->fakes.process.exits, 0);
    QCOMPARE(m_editor->documents().size(), 1);
    const QStringList added = m_editor->fakes.log.entries.mid(before.size());
    QVERIFY2(added.contains(logged), qPrintable(added.join(QStringLiteral("; "))));
    QVERIFY(m_editor->fakes.messages.shown.isEmpty());
}

void ToolbarTest::exitButtonEndsTheProgram()
{
    button(QStringLiteral("Exit"))->click();
    // The exit lands in the fake process, which counts it, so the test itself runs on and can
    // still read the text.
    QCOMPARE(m_editor->fakes.process.exits, 1);
    QCOMPARE(m_editor->activeText()->text(), Skeleton::text);
}

void ToolbarTest::buttonChangesOnlyItsOwnWindow_data()
{
    QTest::addColumn<int>("clicked");
    // The number is an index into documents(): 1 is the window made by fileNew(), 0 the one that
    // was there before it.
    QTest::newRow("the active window") << 1;
    QTest::newRow("a window behind it") << 0;
}

void ToolbarTest::buttonChangesOnlyItsOwnWindow()
{
    QFETCH(int, clicked);
    m_editor->fileNew();
    const QList<DocumentWindow *> documents = m_editor->documents();
    QCOMPARE(documents.size(), 2);
    // Goes through the window's own toolbar, since button() would look in the active window.
    documents[clicked]->toolbar()->button(QStringLiteral("H1"))->click();
    QByteArray changed = Skeleton::text;
    changed.insert(Skeleton::caretOffset, "<H1></H1>");
    QCOMPARE(documents[clicked]->textControl()->text(), changed);
    // With two documents, 1 - clicked is the other one: its text and caret must be untouched.
    QCOMPARE(documents[1 - clicked]->textControl()->text(), Skeleton::text);
    QCOMPARE(documents[1 - clicked]->textControl()->selStart(), Skeleton::caretOffset);
}

void ToolbarTest::mouseClickKeepsFocusAndSelection_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("a wrap") << "BO" << QByteArray("Hello <Strong>World</Strong>!");
    QTest::newRow("a command that leaves the text") << "Save" << QByteArray("Hello World!");
}

void ToolbarTest::mouseClickKeepsFocusAndSelection()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, result);
    ScintillaTextArea *text = m_editor->activeText();
    text->loadBytes("Hello World!");
    select(6, 5);
    // Waits until the window system has given the text the focus; otherwise the check after the
    // press could fail for want of it at the start.
    QTRY_COMPARE(QApplication::focusWidget(), text);

    QToolButton *pressed = button(key);
    // click() sends no mouse events, so the other tests cannot tell whether a press takes the
    // focus; a press and release on the button can.
    QTest::mouseClick(pressed, Qt::LeftButton, {}, pressed->rect().center());
    QCOMPARE(text->text(), result);
    QCOMPARE(QApplication::focusWidget(), text);
    // The wrap replaces the selection and moves the caret, so the old selection is expected only
    // where the text stays as it was.
    if (result == "Hello World!") {
        QCOMPARE(text->selStart(), 6);
        QCOMPARE(text->selLength(), 5);
    }
}

// The pictures the buttons and the frame show are made by the build from the picture files;
// drawn at each size, they are the files' own pixels.
void ToolbarTest::picturesAreTheFilesOwn_data()
{
    QTest::addColumn<QString>("key"); // the button's, or empty for the frame's icon
    QTest::addColumn<QString>("name");
    const QList<QPair<QString, QString>> shown {
        {"", "app"}, {"Open", "open"}, {"Save", "save"}, {"Exit", "exit"}, {"Print", "print"}};
    for (const auto &[key, name] : shown)
        QTest::newRow(qPrintable(name)) << key << name;
}

void ToolbarTest::picturesAreTheFilesOwn()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    const QIcon icon = key.isEmpty() ? m_editor->frame.windowIcon() : button(key)->icon();
    QCOMPARE(icon.availableSizes(), (QList<QSize> {QSize(64, 64), QSize(32, 32), QSize(16, 16)}));
    for (const int size : {16, 32, 64}) {
        // For the key Open at size 32 this gives open_32.xpm, at 64 open_64.png.
        const QString file = QStringLiteral(VELLORAN_PICTURE_DIR "/%1_%2.%3")
                                 .arg(name)
                                 .arg(size)
                                 .arg(size == 64 ? QStringLiteral("png") : QStringLiteral("xpm"));
        const QImage expected(file);
        QVERIFY2(!expected.isNull(), qPrintable(file));
        // The ratio 1.0 asks for size by size pixels, whatever the screen's scale is.
        const QImage drawn = icon.pixmap(QSize(size, size), 1.0).toImage();
        // As the screen gets them: the colours already multiplied by their opacity.
        QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

QTEST_MAIN(ToolbarTest)
#include "tst_toolbar.moc"
