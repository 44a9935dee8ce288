#include "EditorFixture.h"

#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/widgets/DocumentStatusBar.h"
#include "desktop/windows/DocumentWindow.h"
#include "desktop/widgets/TagToolbar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(std::optional<KeyLockState::Locks>)

// The document window's layout: the wrapping toolbar, the text area below it, the status bar.
class LayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toolbarWrapsWhenNarrow();
    void textAreaStaysBelowTheToolbar_data();
    void textAreaStaysBelowTheToolbar();
    void textAreaFollowsTheWidth_data();
    void textAreaFollowsTheWidth();
    void resizeWhileMinimizedChangesNothing();
    void statusBarPanels();
    void normalSizeKeepsEachPartInItsPlace();
    void fontsAreSharedAsDrawn();
    void lockPanels_data();
    void lockPanels();
    void firstPaintShowsTheWholeWindow();
    void activationRepaintsOnlyTheTextArea();

private:
    // Puts the active document window in a sub-window of its own size, so it can be made wider
    // or narrower than the frame.
    DocumentWindow *resizedDocument(int width, int height = 500);

    std::unique_ptr<EditorFixture> m_editor;
};

namespace {

int twipsY(int twips, const QWidget &widget)
{
    return qRound(twips * widget.logicalDpiY() / 1440.0);
}

int twipsX(int twips, const QWidget &widget)
{
    return qRound(twips * widget.logicalDpiX() / 1440.0);
}

QImage picture(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// Where the frame's parts are, in the frame's own coordinates.
struct FrameParts
{
    bool menuBarShown = false;
    QStringList menus;
    QRect menuBar;
    QRect area;
    QRect text;

    bool operator==(const FrameParts &) const = default;

    static FrameParts of(const EditorFixture &editor)
    {
        FrameParts parts;
        const MainWindow &frame = editor.frame;
        // menuWidget(), unlike menuBar(), does not make a bar where there is none yet.
        const QWidget *bar = frame.menuWidget();
        parts.menuBarShown = bar && bar->isVisible();
        parts.menus = bar ? editor.menuBarTexts() : QStringList();
        parts.menuBar = bar ? bar->geometry() : QRect();
        parts.area = frame.mdiArea()->geometry();
        if (const ScintillaTextArea *text = editor.activeText())
            parts.text = QRect(text->mapTo(&frame, QPoint()), text->size());
        return parts;
    }
};

// Counts the paints of a widget's descendants.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget &within) : m_within(within) { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }

    QStringList painted; // class names, one a paint

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && m_within.isAncestorOf(static_cast<QWidget *>(watched)))
            painted << QString::fromLatin1(watched->metaObject()->className());
        return false;
    }

private:
    QWidget &m_within;
};

// Waits, at most ten seconds, until `sample()` reads the same twice settleMs apart (on a loaded
// machine a window may take longer than one pause to settle), and returns that reading.
template<typename Sample>
auto settledReading(Sample sample)
{
    QElapsedTimer waited;
    waited.start();
    auto last = sample();
    for (;;) {
        QTest::qWait(settleMs);
        auto now = sample();
        if (now == last || waited.elapsed() > 10000)
            return now;
        last = std::move(now);
    }
}

// Takes down the frame's parts at the first paint of any widget in it.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(const EditorFixture &editor) : m_editor(editor) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    std::optional<FrameParts> parts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!parts && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == &m_editor.frame)
            parts = FrameParts::of(m_editor);
        return false;
    }

private:
    const EditorFixture &m_editor;
};

} // namespace

void LayoutTest::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->start());
}

void LayoutTest::cleanup()
{
    m_editor.reset();
}

DocumentWindow *LayoutTest::resizedDocument(int width, int height)
{
    DocumentWindow *document = m_editor->active();
    QMdiSubWindow *sub = m_editor->subWindow(document);
    if (sub->isMaximized())
        sub->showNormal();
    // The sub-window's frame adds the same amount whatever its size.
    const QSize frame = sub->size() - document->size();
    sub->resize(QSize(width, height) + frame);
    if (!QTest::qWaitFor([&] { return document->size() == QSize(width, height); }))
        QTest::qFail("the document window did not take the size asked for", __FILE__, __LINE__);
    return document;
}

void LayoutTest::toolbarWrapsWhenNarrow()
{
    TagToolbar *toolbar = resizedDocument(1200)->toolbar();
    QCOMPARE(toolbar->width(), 1200);
    const int wide = toolbar->height();
    QList<int> rows;
    for (const QWidget *button : toolbar->findChildren<QWidget *>()) {
        if (!rows.contains(button->y()))
            rows << button->y();
        QVERIFY(toolbar->rect().contains(button->geometry()));
    }
    QCOMPARE(rows.size(), 1);

    resizedDocument(300);
    QCOMPARE(toolbar->width(), 300);
    QVERIFY2(toolbar->height() > wide, qPrintable(QStringLiteral("%1 / %2").arg(toolbar->height()).arg(wide)));
    rows.clear();
    for (const QWidget *button : toolbar->findChildren<QWidget *>()) {
        if (!rows.contains(button->y()))
            rows << button->y();
        QVERIFY(toolbar->rect().contains(button->geometry()));
    }
    QVERIFY(rows.size() > 1);

    resizedDocument(1200);
    QCOMPARE(toolbar->height(), wide);
}

void LayoutTest::textAreaStaysBelowTheToolbar_data()
{
    QTest::addColumn<QList<int>>("widths");
    // Whether the buttons' rows outgrow the text area's own top, so that it moves down under them.
    QTest::addColumn<bool>("pushedDown");
    QTest::newRow("wide") << QList<int> {1200} << false;
    QTest::newRow("narrow") << QList<int> {300} << true;
    QTest::newRow("narrow, then wide again") << QList<int> {300, 1200} << false;
    QTest::newRow("wide, then narrow") << QList<int> {1200, 300} << true;
    QTest::newRow("very narrow") << QList<int> {120} << true;
}

void LayoutTest::textAreaStaysBelowTheToolbar()
{
    QFETCH(QList<int>, widths);
    QFETCH(bool, pushedDown);
    DocumentWindow *document = nullptr;
    for (int width : widths)
        document = resizedDocument(width);
    const QRect toolbar = document->toolbar()->geometry();
    const ScintillaTextArea *text = document->textControl();
    const int top = twipsY(1680, *document);
    // No button covers the text, and no gap opens between them once the buttons push it down.
    QVERIFY2(!text->geometry().intersects(toolbar), qPrintable(QStringLiteral("text at %1, toolbar to %2").arg(text->y()).arg(toolbar.bottom())));
    if (pushedDown) {
        QVERIFY(toolbar.bottom() >= top);
        QCOMPARE(text->y(), toolbar.bottom() + 1);
    } else {
        QCOMPARE(text->y(), top);
    }
    QCOMPARE(text->height(), twipsY(4215, *document));
}

void LayoutTest::textAreaFollowsTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1100;
    QTest::newRow("narrow") << 250;
    QTest::newRow("as the frame") << 700;
}

void LayoutTest::textAreaFollowsTheWidth()
{
    QFETCH(int, width);
    DocumentWindow *document = resizedDocument(width, 400);
    const ScintillaTextArea *text = document->textControl();
    QCOMPARE(document->width(), width);
    QCOMPARE(text->width(), width);
    QCOMPARE(text->height(), twipsY(4215, *document));
    QVERIFY(text->isVisible());
    // The hide and show around the resize leave the keyboard focus where it was.
    QTRY_COMPARE(QApplication::focusWidget(), text);

    // Back in the maximized window, it follows the frame's inner width.
    m_editor->subWindow(document)->showMaximized();
    QTRY_VERIFY(m_editor->subWindow(document)->isMaximized());
    QTRY_COMPARE(text->width(), document->width());
}

void LayoutTest::resizeWhileMinimizedChangesNothing()
{
    DocumentWindow *document = resizedDocument(600, 400);
    ScintillaTextArea *text = document->textControl();
    const QRect before = text->geometry();
    QMdiSubWindow *sub = m_editor->subWindow(document);

    sub->showMinimized();
    QTRY_VERIFY(sub->isMinimized());
    QTest::qWait(settleMs);
    QCOMPARE(text->geometry(), before);
    // A resize that reaches the window while it is minimized leaves the text area alone.
    const QSize oldSize = document->size();
    document->resize(200, 100);
    QResizeEvent resize(document->size(), oldSize);
    QCoreApplication::sendEvent(document, &resize);
    QCOMPARE(text->width(), before.width());
    QCOMPARE(text->height(), before.height());

    sub->showNormal();
    QTRY_VERIFY(!sub->isMinimized());
    QTRY_COMPARE(text->width(), document->width());
}

void LayoutTest::statusBarPanels()
{
    DocumentStatusBar *status = m_editor->active()->statusBar();
    QVERIFY(status->isVisible());
    QVERIFY(!status->panel(5));
    QCOMPARE(status->findChildren<QLabel *>().size(), 5);
    QCOMPARE(status->panel(2)->text(), QStringLiteral("CAPS"));
    QCOMPARE(status->panel(3)->text(), QStringLiteral("NUM"));
    QCOMPARE(status->panel(4)->text(), QStringLiteral("Corvane HTML Editor"));
    QVERIFY(!status->panel(0)->text().isEmpty());
    QVERIFY(!status->panel(1)->text().isEmpty());
    // Along the bottom of the window, across its whole width.
    const DocumentWindow *document = m_editor->active();
    QCOMPARE(status->geometry().bottom(), document->rect().bottom());
    QCOMPARE(status->width(), document->width());
}

// Restored to its normal size, the frame's document window wraps its toolbar to rows that push the
// text area down past the status bar's top. Each part keeps its size, and the status bar shows
// whole over the text, each panel's text inside its own panel.
void LayoutTest::normalSizeKeepsEachPartInItsPlace()
{
    MainWindow &frame = m_editor->frame;
    frame.showNormal();
    QTRY_COMPARE(frame.size(), QSize(twipsX(7740, frame), twipsY(3495, frame)));
    DocumentWindow *document = m_editor->active();
    settledReading([&] { return document->size(); });
    const QRect toolbar = document->toolbar()->geometry();
    const QRect text = document->textControl()->geometry();
    DocumentStatusBar *status = document->statusBar();
    const QRect bar = status->geometry();

    QCOMPARE(text.top(), toolbar.bottom() + 1);
    QCOMPARE(text.size(), QSize(document->width(), twipsY(4215, *document)));
    QCOMPARE(bar, QRect(0, document->height() - twipsY(300, *document), document->width(), twipsY(300, *document)));
    QVERIFY2(text.bottom() >= bar.top(), "the text area ends above the status bar: nothing to hide");
    // The window draws, where the status bar is, the status bar alone.
    QCOMPARE(picture(document->grab(bar)), picture(status->grab()));

    const QString name = QStringLiteral("Corvane HTML Editor");
    int left = 0;
    for (int i = 0; i < 5; ++i) {
        const QLabel *panel = status->panel(i);
        const QRect place = panel->geometry();
        QVERIFY(status->rect().contains(place));
        QVERIFY(place.left() >= left);
        QVERIFY(qAbs(place.width() - status->panel(0)->width()) <= 1);
        left = place.right() + 1;
        QVERIFY2(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width(),
                 qPrintable(panel->text()));
    }
    const QLabel *last = status->panel(4);
    const int room = last->contentsRect().width();
    QVERIFY2(last->fontMetrics().horizontalAdvance(name) > room, "the program's name fits its panel here");
    QCOMPARE(last->text(), last->fontMetrics().elidedText(name, Qt::ElideRight, room));
    QVERIFY(last->text().startsWith(QStringLiteral("Corvane")));
    QCOMPARE(last->accessibleName(), name);

    // Wide again, the panel shows the whole name.
    frame.showMaximized();
    QTRY_COMPARE(last->text(), name);
}

// Each font a window draws with is loaded apart, and the first load of each is a good part of
// start-up, so the parts that look alike must ask for fonts that are alike in every property.
void LayoutTest::fontsAreSharedAsDrawn()
{
    const DocumentWindow *document = m_editor->active();
    // The captions: the desktop's font exactly, as the menu bar draws it, nothing of it taken
    // from the window's bold 12-point font.
    const QList<QToolButton *> buttons = document->toolbar()->findChildren<QToolButton *>();
    QVERIFY(!buttons.isEmpty());
    for (const QToolButton *button : buttons)
        QCOMPARE(button->font(), QApplication::font());

    // The text area's own font must be the window's font itself.
    const QFont font = document->font();
    QCOMPARE(font.pointSizeF(), 12.0);
    QVERIFY(font.bold());
    QCOMPARE(asTheTextAreaBuildsIt(font), font);

    // And the page is drawn in it.
    QCOMPARE(pageFont(*m_editor->activeText()), font);
}

void LayoutTest::lockPanels_data()
{
    using Locks = KeyLockState::Locks;
    QTest::addColumn<std::optional<Locks>>("locks");
    QTest::addColumn<bool>("caps");
    QTest::addColumn<bool>("num");
    QTest::newRow("cannot be read") << std::optional<Locks>() << false << false;
    QTest::newRow("both off") << std::optional<Locks>(Locks {false, false}) << false << false;
    QTest::newRow("Caps Lock on") << std::optional<Locks>(Locks {true, false}) << true << false;
    QTest::newRow("Num Lock on") << std::optional<Locks>(Locks {false, true}) << false << true;
    QTest::newRow("both on") << std::optional<Locks>(Locks {true, true}) << true << true;
}

void LayoutTest::lockPanels()
{
    using Locks = KeyLockState::Locks;
    QFETCH(std::optional<Locks>, locks);
    QFETCH(bool, caps);
    QFETCH(bool, num);

    // As the program starts.
    m_editor = std::make_unique<EditorFixture>(locks);
    QVERIFY(m_editor->start());
    const DocumentStatusBar *status = m_editor->active()->statusBar();
    QCOMPARE(status->panel(2)->isEnabled(), caps);
    QCOMPARE(status->panel(3)->isEnabled(), num);

    // As a lock key is pressed while it runs, in every window at once.
    m_editor->fileNew();
    m_editor->keyLocks.locks = Locks {!caps, !num};
    for (const DocumentWindow *document : m_editor->documents()) {
        QTRY_COMPARE(document->statusBar()->panel(2)->isEnabled(), !caps);
        QTRY_COMPARE(document->statusBar()->panel(3)->isEnabled(), !num);
    }
    m_editor->keyLocks.locks = std::nullopt;
    for (const DocumentWindow *document : m_editor->documents()) {
        QTRY_VERIFY(!document->statusBar()->panel(2)->isEnabled());
        QTRY_VERIFY(!document->statusBar()->panel(3)->isEnabled());
    }
}

// The frame is mapped before its menu bar is laid out, and the first document is made after
// the map; all of it is in place before anything is painted, so the first paint already shows
// the window as it then stays.
void LayoutTest::firstPaintShowsTheWholeWindow()
{
    m_editor.reset();
    m_editor = std::make_unique<EditorFixture>();
    FirstPaint firstPaint(*m_editor);
    QVERIFY(m_editor->start());
    QVERIFY(QTest::qWaitFor([&] { return firstPaint.parts.has_value(); }));

    const FrameParts first = *firstPaint.parts;
    const FrameParts settled = settledReading([&] { return FrameParts::of(*m_editor); });
    QVERIFY(settled.menuBarShown);
    QVERIFY(!settled.text.isEmpty());
    QCOMPARE(first.menuBarShown, settled.menuBarShown);
    QCOMPARE(first.menus, settled.menus);
    QCOMPARE(first.menuBar, settled.menuBar);
    QCOMPARE(first.area, settled.area);
    QCOMPARE(first.text, settled.text);
}

// When the frame becomes active, only the text area looks different (its caret and focus
// frame); the toolbar, drawn the same either way, is not painted again. (The status bar is
// left out: its clock may turn meanwhile.)
void LayoutTest::activationRepaintsOnlyTheTextArea()
{
    DocumentWindow *document = m_editor->active();
    PaintCount toolbar(*document->toolbar());
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Whatever start-up and the frame's deactivation paint is done with first.
    settledReading([&] { return toolbar.painted.size(); });
    toolbar.painted.clear();

    m_editor->frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_editor->frame));
    QTRY_COMPARE(QApplication::focusWidget(), m_editor->activeText());
    QTest::qWait(settleMs);
    QCOMPARE(toolbar.painted, QStringList());
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
