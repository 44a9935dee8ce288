/*
 * Sends simulated keys to whichever widget has the focus, then checks where the focus went, what
 * became of the text, how a button is drawn and what the accessibility interfaces report. Each
 * test starts with a new EditorFixture whose text area already has the focus, and press() depends
 * on that. Expected button order, names and descriptions are read from CommandTable. Some tests
 * also count on fixed places in it, with Open first, H1 five steps on, Print fifteen before the
 * end and MA last, so a change to the table can move them.
 */
#include "EditorFixture.h"

#include "core/commands/CommandTable.h"
#include "core/commands/TableText.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/widgets/DocumentStatusBar.h"
#include "desktop/windows/DocumentWindow.h"
#include "desktop/widgets/TagToolbar.h"

#include <Qsci/qscicommandset.h>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolButton>
#include <memory>

// The document window from the keyboard alone, and as a screen reader sees it: the toolbar is
// reached with F6 and worked with the arrows, Space and Return; the text area, the toolbar and the
// status panels have names. (Focus events need the AT-SPI bridge: the end-to-end tests hear them.)
class KeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void paneKeysGoToTheToolbarAndBack_data();
    void paneKeysGoToTheToolbarAndBack();
    void arrowsHomeAndEndMoveThroughTheButtonsInOrder();
    void theToolbarRemembersItsButton();
    void theFirstF6DrawsTheButtonAsFocused_data();
    void theFirstF6DrawsTheButtonAsFocused();
    void keyboardPressActsOnTheSelectionAsAClick_data();
    void keyboardPressActsOnTheSelectionAsAClick();
    void fileButtonFromTheKeyboardGivesTheFocusBack();
    void paneKeysAreFreeInTheTextAreaAndTheFrame();
    void textAreaIsNamedAfterTheCaption();
    void toolbarAndButtonsHaveNamesAndDescriptions();
    void statusPanelsReadByNameAndValue();

private:
    // This and the two helpers below look up the active window at each call, so after fileNew()
    // they mean the new document.
    DocumentWindow *document() const { return m_editor->active(); }
    ScintillaTextArea *text() const { return m_editor->activeText(); }
    QToolButton *button(const QString &key) const { return document()->toolbar()->button(key); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    void select(qsizetype start, qsizetype length) const;

    std::unique_ptr<EditorFixture> m_editor;
};

namespace {

// The interface belongs to Qt and is not deleted here. The name is asked for at each call, so it
// is what a screen reader would get at that moment.
QString name(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
}

// A widget as the style paints it on a screen of the given pixel density.
QImage drawn(QWidget *widget, qreal scale)
{
    // The image has scale times as many pixels each way, and the pixel ratio keeps the painting in
    // widget units: a 20 by 20 widget at scale 2 fills 40 by 40 pixels.
    QImage image(widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels; without the fill, two pictures of an unchanged widget
    // could differ.
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

// Black and white with a yellow highlight, as a desktop's high-contrast theme sets it.
QPalette highContrast()
{
    // This constructor takes the button colour and then the window colour, and derives the text
    // colour from the window's. The white button colour is replaced by black in the next line.
    QPalette palette(Qt::white, Qt::black);
    palette.setColor(QPalette::Button, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::yellow);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

// The largest change in any one colour channel, from 0 to 255, with alpha left out: (10, 200, 30)
// against (50, 190, 30) gives 40.
int difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Whether after differs from before in a clear mark round the picture: on each of its four sides
// some pixel changed by at least a quarter of the scale.
bool framedDifferently(const QImage &before, const QImage &after)
{
    // Both pictures must be the same size, as the positions of the second are read from the first.
    const int w = after.width(), h = after.height();
    bool left = false, right = false, top = false, bottom = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (difference(before.pixel(x, y), after.pixel(x, y)) < 64)
                continue;
            // Each side is the outer quarter of the picture: at 40 pixels wide, x from 0 to 9 is
            // left and from 30 to 39 is right. Changes confined to the middle set none of the
            // four.
            left |= x < w / 4;
            right |= x >= w - w / 4;
            top |= y < h / 4;
            bottom |= y >= h - h / 4;
        }
    }
    return left && right && top && bottom;
}

} // namespace

void KeyboardTest::initTestCase()
{
}

void KeyboardTest::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->start());
    // The focus reaches the text area through the event loop; the tests press keys at once and
    // count on it being there.
    QTRY_COMPARE(QApplication::focusWidget(), text());
}

void KeyboardTest::cleanup()
{
    m_editor.reset();
}

// Unlike the frame tests' helper this has no fallback, so some widget must have the focus.
void KeyboardTest::press(int key, Qt::KeyboardModifiers modifiers) const
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

// Scintilla takes the two ends as byte positions, not a start and a length: select(16, 7) sends 16
// and 23. The casts fit the arguments to the SendScintilla overload with two numbers.
void KeyboardTest::select(qsizetype start, qsizetype length) const
{
    text()->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), long(start + length));
}

void KeyboardTest::paneKeysGoToTheToolbarAndBack_data()
{
    QTest::addColumn<int>("there");
    QTest::addColumn<int>("thereModifiers");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("backModifiers");
    QTest::newRow("F6, F6") << int(Qt::Key_F6) << 0 << int(Qt::Key_F6) << 0;
    QTest::newRow("Shift+F6, Shift+F6") << int(Qt::Key_F6) << int(Qt::ShiftModifier) << int(Qt::Key_F6) << int(Qt::ShiftModifier);
    QTest::newRow("F6, Escape") << int(Qt::Key_F6) << 0 << int(Qt::Key_Escape) << 0;
    QTest::newRow("F6, Tab") << int(Qt::Key_F6) << 0 << int(Qt::Key_Tab) << 0;
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set.
    QTest::newRow("F6, Shift+Tab") << int(Qt::Key_F6) << 0 << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
}

void KeyboardTest::paneKeysGoToTheToolbarAndBack()
{
    QFETCH(int, there);
    QFETCH(int, thereModifiers);
    QFETCH(int, back);
    QFETCH(int, backModifiers);
    const QByteArray before = text()->text();
    // A selection that is not empty would be replaced by any typed character, so a key that leaks
    // into the text shows in both the text and the selection.
    select(16, 7);

    press(there, Qt::KeyboardModifiers(thereModifiers));
    QCOMPARE(QApplication::focusWidget(), button(QStringLiteral("Open")));
    press(back, Qt::KeyboardModifiers(backModifiers));
    QCOMPARE(QApplication::focusWidget(), text());
    // Nothing typed, nothing pressed, the selection as it was.
    QCOMPARE(text()->text(), before);
    QCOMPARE(text()->selStart(), 16);
    QCOMPARE(text()->selLength(), 7);
}

void KeyboardTest::arrowsHomeAndEndMoveThroughTheButtonsInOrder()
{
    QStringList keys;
    for (const ToolbarButton &b : CommandTable::toolbar())
        keys << TableText::toString(b.key);
    // F6 lands on the first button, keys[0], so the loop starts with the second.
    press(Qt::Key_F6);
    for (int i = 1; i < keys.size(); ++i) {
        // Right and Down both mean the next button; taking them in turn tests both on the way. The
        // way back does the same with Left and Up.
        press(i % 2 ? Qt::Key_Right : Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), button(keys[i]));
    }
    // At the last button the focus stays where it is and does not wrap round to the first, and
    // likewise at the other end.
    press(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), button(keys.last()));
    for (int i = keys.size() - 2; i >= 0; --i) {
        press(i % 2 ? Qt::Key_Left : Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), button(keys[i]));
    }
    press(Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), button(keys.first()));
    press(Qt::Key_End);
    QCOMPARE(QApplication::focusWidget(), button(keys.last()));
    press(Qt::Key_Home);
    QCOMPARE(QApplication::focusWidget(), button(keys.first()));
}

void KeyboardTest::theToolbarRemembersItsButton()
{
    press(Qt::Key_F6);
    press(Qt::Key_End);
    press(Qt::Key_Escape);
    press(Qt::Key_F6);
    // MA was the button in use when Escape left the toolbar, so F6 returns there and not to Open.
    QCOMPARE(QApplication::focusWidget(), button(QStringLiteral("MA")));
}

void KeyboardTest::theFirstF6DrawsTheButtonAsFocused_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("contrast");
    QTest::newRow("scale 1") << 1.0 << false;
    QTest::newRow("scale 2") << 2.0 << false;
    QTest::newRow("scale 1, high contrast") << 1.0 << true;
    QTest::newRow("scale 2, high contrast") << 2.0 << true;
}

void KeyboardTest::theFirstF6DrawsTheButtonAsFocused()
{
    QFETCH(qreal, scale);
    QFETCH(bool, contrast);
    // The palette belongs to the whole application, so the desktop's is kept here and set again at
    // the end.
    const QPalette desktop = QApplication::palette();
    if (contrast)
        QApplication::setPalette(highContrast());
    QToolButton *open = button(QStringLiteral("Open"));
    // Drawn after the palette change and before F6, so that the focus is the only thing that
    // differs between the two pictures.
    const QImage unfocused = drawn(open, scale);

    // The first F6 of the session, with no Tab or arrow key before it.
    press(Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), open);
    QStyleOptionToolButton option;
    option.initFrom(open);
    QVERIFY(option.state.testFlag(QStyle::State_HasFocus));
    // Styles commonly draw the focus mark only when this state is set as well, so a button could
    // have the focus and still look as if it had not.
    QVERIFY(option.state.testFlag(QStyle::State_KeyboardFocusChange));
    const QImage focused = drawn(open, scale);
    QVERIFY(framedDifferently(unfocused, focused));

    // Home, where the focus already is, keeps the mark; End carries it to the last button.
    press(Qt::Key_Home);
    QCOMPARE(drawn(open, scale), focused);
    QToolButton *last = button(QStringLiteral("MA"));
    // Has to be drawn before End moves the focus there.
    const QImage lastUnfocused = drawn(last, scale);
    press(Qt::Key_End);
    QVERIFY(framedDifferently(lastUnfocused, drawn(last, scale)));
    // The button left behind must match its first picture pixel for pixel, with no remains of the
    // mark.
    QCOMPARE(drawn(open, scale), unfocused);
    QApplication::setPalette(desktop);
}

void KeyboardTest::keyboardPressActsOnTheSelectionAsAClick_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void KeyboardTest::keyboardPressActsOnTheSelectionAsAClick()
{
    QFETCH(int, key);
    text()->loadBytes("Hello World!");
    // Bytes 6 to 11 of "Hello World!" are "World".
    select(6, 5);
    press(Qt::Key_F6);
    // Five steps on from Open, where F6 lands, is H1.
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), button(QStringLiteral("H1")));

    press(key);
    QCOMPARE(text()->text(), QByteArray("Hello <H1>World</H1>!"));
    // The caret stands just before the closing tag: 6 for "Hello ", 4 for "<H1>" and 5 for "World"
    // make 15.
    QCOMPARE(text()->selStart(), 15);
    QCOMPARE(text()->selLength(), 0);
    QCOMPARE(QApplication::focusWidget(), text());
}

void KeyboardTest::fileButtonFromTheKeyboardGivesTheFocusBack()
{
    press(Qt::Key_F6);
    press(Qt::Key_End);
    // Counted back from the last button, so buttons added between Print and the end change this
    // number.
    for (int i = 0; i < 15; ++i)
        press(Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), button(QStringLiteral("Print")));
    press(Qt::Key_Space);
    // The fake dialog records each time it is shown, so a size of 1 means that Space pressed the
    // button once.
    QCOMPARE(m_editor->printDialog.shownWithFlags.size(), 1);
    QCOMPARE(QApplication::focusWidget(), text());
}

void KeyboardTest::paneKeysAreFreeInTheTextAreaAndTheFrame()
{
    for (const QKeySequence &key : {QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)}) {
        // QScintilla looks up its bindings by one integer that holds the key and its modifiers
        // together.
        const int code = key[0].toCombined();
        // A command bound to the key would let the text area use it up before it could move the
        // focus.
        QVERIFY2(!text()->standardCommands()->boundTo(code), qPrintable(key.toString()));
        for (const QAction *action : m_editor->frame.findChildren<QAction *>())
            QVERIFY2(!action->shortcuts().contains(key), qPrintable(action->objectName() + QLatin1Char(' ') + key.toString()));
    }
}

void KeyboardTest::textAreaIsNamedAfterTheCaption()
{
    // The first window has no caption, so a fixed text takes its place and the name is never empty
    // here.
    QCOMPARE(name(text()), QStringLiteral("Untitled document"));
    m_editor->fileNew();
    QTRY_COMPARE(name(text()), QStringLiteral("Untitled:2"));
    document()->setCaption(QStringLiteral("/TMP/PAGE.HTM"));
    // Compared without polling: the name has to change within setCaption() itself.
    QCOMPARE(name(text()), QStringLiteral("/TMP/PAGE.HTM"));
    QVERIFY(!QAccessible::queryAccessibleInterface(text())->text(QAccessible::Description).isEmpty());
}

void KeyboardTest::toolbarAndButtonsHaveNamesAndDescriptions()
{
    QAccessibleInterface *toolbar = QAccessible::queryAccessibleInterface(document()->toolbar());
    QCOMPARE(toolbar->role(), QAccessible::ToolBar);
    QVERIFY(!toolbar->text(QAccessible::Name).isEmpty());
    for (const ToolbarButton &b : CommandTable::toolbar()) {
        QAccessibleInterface *accessible =
            QAccessible::queryAccessibleInterface(button(TableText::toString(b.key)));
        // The caption in the table is the button's name and its tool tip the description, checked
        // for each button in the table.
        QCOMPARE(accessible->text(QAccessible::Name), TableText::toString(b.caption));
        QCOMPARE(accessible->text(QAccessible::Description),
                 TableText::toString(b.toolTip));
    }
}

void KeyboardTest::statusPanelsReadByNameAndValue()
{
    DocumentStatusBar *status = document()->statusBar();
    QCOMPARE(QAccessible::queryAccessibleInterface(status)->role(), QAccessible::StatusBar);
    // A function rather than a list, because QTRY_COMPARE evaluates its arguments again on each
    // try; a list taken once could never catch up.
    const auto names = [status] {
        QStringList all;
        for (int i = 0; i < 5; ++i)
            all << name(status->panel(i));
        return all;
    };
    // Time and date are taken from the fixture's ticker rather than the real clock, so the
    // expected texts match what the panels were given.
    const auto read = [this](const char *caps, const char *num) {
        return QStringList {QStringLiteral("Time ") + m_editor->ticker.time(), QStringLiteral("Date ") + m_editor->ticker.date(),
                            QLatin1StringView(caps), QLatin1StringView(num), QStringLiteral("Corvane HTML Editor")};
    };
    // The first value is Caps Lock and the second Num Lock. The bar picks the change up by itself
    // after a while, hence the polling.
    m_editor->keyLocks.locks = KeyLockState::Locks {true, false};
    QTRY_COMPARE(names(), read("CAPS on", "NUM off"));
    m_editor->keyLocks.locks = KeyLockState::Locks {false, true};
    // Panels 2 and 3 are the two locks; the others are left out because they do not depend on the
    // keys.
    QTRY_COMPARE(names().mid(2, 2), (QStringList {QStringLiteral("CAPS off"), QStringLiteral("NUM on")}));
    // A lock that cannot be read is drawn dimmed, as one that is off.
    m_editor->keyLocks.locks.reset();
    QTRY_COMPARE(names().mid(2, 2), (QStringList {QStringLiteral("CAPS off"), QStringLiteral("NUM off")}));
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
