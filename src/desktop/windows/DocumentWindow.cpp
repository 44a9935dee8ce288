#include "DocumentWindow.h"

#include "desktop/widgets/DocumentStatusBar.h"
#include "desktop/widgets/Fonts.h"
#include "FileMenu.h"
#include "desktop/widgets/TagToolbar.h"
#include "Twips.h"
#include "core/commands/ObjectNames.h"
#include "core/ports/ProgramEvents.h"
#include "desktop/widgets/ScintillaTextArea.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>
#include <QWindow>

namespace {

// The text area's place in the window, in twips.
constexpr int textLeft = 15;
constexpr int textTop = 1680;
constexpr int textWidth = 9375;
constexpr int textHeight = 4215;
constexpr int statusHeight = 300;

// What a screen reader calls the text area: the window's caption, which the start-up document
// does not have; the program's questions call that one the untitled document.
QString spokenCaption(const QString &caption)
{
    return caption.isEmpty() ? QStringLiteral("Untitled document") : caption;
}

} // namespace

DocumentWindow::DocumentWindow(ProgramEvents &events, const StatusTicker &ticker, PrintDialog &printDialog,
                               QWidget *parent)
    : QWidget(parent), m_events(events), m_printDialog(printDialog), m_toolbar(new TagToolbar(this)),
      m_text(new ScintillaTextArea(this)), m_status(new DocumentStatusBar(ticker, this))
{
    setObjectName(ObjectNames::Form1);
    // Painting its own background (the colour that showed through before), the window covers
    // its sub-window: when that is painted again as the frame becomes active, the toolbar and
    // the status bar are not painted with it.
    setAutoFillBackground(true);
    const QFont font = Fonts::documentFont();
    setFont(font);
    m_text->setObjectName(ObjectNames::Text1);
    m_text->setAccessibleName(spokenCaption(m_caption));
    m_text->setAccessibleDescription(QStringLiteral("HTML source; F6 goes to the toolbar and back"));
    m_text->setFont(font);
    m_text->setGeometry(Twips::toPixelsX(textLeft, *this), Twips::toPixelsY(textTop, *this),
                        Twips::toPixelsX(textWidth, *this), Twips::toPixelsY(textHeight, *this));
    m_status->setFixedHeight(Twips::toPixelsY(statusHeight, *this));
    // The text area keeps its height even where the window is too short for it below a wrapped
    // toolbar; the status bar, opaque and above it, keeps its own place.
    m_status->raise();
    connect(m_toolbar, &TagToolbar::commandClicked, this, [this](Command command) { m_events.run(command, this); });
    connect(m_toolbar, &TagToolbar::leaveRequested, this, [this] { m_text->setFocus(Qt::OtherFocusReason); });
    connect(m_text, &ScintillaTextArea::filesDropped, this, &DocumentWindow::openDropped);
    connect(m_text, &ScintillaTextArea::textEdited, this,
            [this](qsizetype position, qsizetype removed, const QByteArray &inserted) {
                m_events.documentEdited(*this, position, removed, inserted);
            });
    connect(m_text, &ScintillaTextArea::backToSaved, this, [this] {
        // A text marked changed (a recovered one) stays changed at the text area's save point.
        if (!isModified())
            m_events.documentBackToSaved(*this);
    });
    setAcceptDrops(true);
    createMenus();
    createPaneKeys();
}

void DocumentWindow::createPaneKeys()
{
    // F6 and Shift+F6, the desktop's keys from pane to pane, go between the text area and the
    // toolbar: neither the text area nor the frame uses them, and the toolbar has no other way
    // in from the keyboard, since a click on it must not take the focus.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)}) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &DocumentWindow::switchPane);
    }
}

void DocumentWindow::switchPane()
{
    if (m_toolbar->hasFocusedButton())
        m_text->setFocus(Qt::OtherFocusReason);
    else
        m_toolbar->enter();
}

void DocumentWindow::createMenus()
{
    auto *file = new QMenu(QStringLiteral("&File"), this);
    file->setObjectName(ObjectNames::mnufile);
    file->menuAction()->setObjectName(ObjectNames::mnufile);
    FileMenu::addItems(*file, CommandTable::documentFileMenu(), [this](Command command) { m_events.run(command, this); });

    // Two menu-bar entries without items: choosing them does nothing.
    auto *display = new QAction(QStringLiteral("&Display"), this);
    display->setObjectName(ObjectNames::mnudisplay);
    auto *fontName = new QAction(QStringLiteral("FontName"), this);
    fontName->setObjectName(ObjectNames::mnuFontName);
    m_menuBar = {file->menuAction(), display, fontName};
}

TextArea &DocumentWindow::textArea()
{
    return *m_text;
}

PrintDialog &DocumentWindow::printDialog()
{
    return m_printDialog;
}

QString DocumentWindow::caption() const
{
    return m_caption;
}

void DocumentWindow::setCaption(const QString &caption)
{
    m_caption = caption;
    m_text->setAccessibleName(spokenCaption(caption));
    emit captionChanged();
}

void DocumentWindow::show()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub) {
        QWidget::showMaximized();
        return;
    }
    QWidget::show();
    connect(sub, &QMdiSubWindow::windowStateChanged, this, &DocumentWindow::subWindowStateChanged, Qt::UniqueConnection);
    sub->showMaximized();
    if (QMdiArea *area = sub->mdiArea())
        area->setActiveSubWindow(sub);
    // When the Open dialog closes, the window system may give the frame its focus while the dialog
    // is still up, which Qt passes to the dialog; then no window of the program is active, though
    // the keys reach the text area, and no screen reader hears of it. The frame, on screen and
    // with the focus, is the active window. (At start-up the frame is not on screen yet, and the
    // window manager activates it.)
    const QWindow *frame = window()->windowHandle();
    if (frame && frame->isExposed() && !QApplication::activeWindow())
        QApplication::setActiveWindow(window());
    m_text->giveFocus();
}

void DocumentWindow::subWindowStateChanged(Qt::WindowStates before, Qt::WindowStates now)
{
    // The window brings back the focus it had when it was active before, which may well be the
    // text area already: a screen reader still hears which document it is now in, once the
    // activation is through.
    if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
        QMetaObject::invokeMethod(m_text, &ScintillaTextArea::announceFocus, Qt::QueuedConnection);
}

bool DocumentWindow::isModified() const
{
    return m_markedModified || m_text->isModified();
}

void DocumentWindow::setModified(bool modified)
{
    m_markedModified = modified;
    if (!modified)
        m_text->setUnmodified();
}

void DocumentWindow::layOut()
{
    const int width = this->width();
    const int toolbarHeight = m_toolbar->heightForWidth(width);
    m_toolbar->setGeometry(0, 0, width, toolbarHeight);
    m_status->setGeometry(0, height() - m_status->height(), width, m_status->height());
    // The text area stands at its own top unless the wrapped toolbar has grown past it.
    m_text->move(m_text->x(), std::max(Twips::toPixelsY(textTop, *this), toolbarHeight));
}

void DocumentWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
    const QWidget *frame = parentWidget() ? parentWidget() : this;
    m_events.documentResized(*this, frame->isMinimized(), Twips::fromPixelsX(width(), *this),
                             Twips::fromPixelsY(height(), *this));
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    if (!m_events.documentMayClose(*this)) {
        event->ignore();
        return;
    }
    event->accept();
    m_events.documentClosed(*this);
}

void DocumentWindow::dragEnterEvent(QDragEnterEvent *event)
{
    ScintillaTextArea::acceptFiles(event);
}

void DocumentWindow::dropEvent(QDropEvent *event)
{
    if (ScintillaTextArea::acceptFiles(event))
        openDropped(ScintillaTextArea::droppedFiles(event->mimeData()));
}

void DocumentWindow::openDropped(const QStringList &paths)
{
    // Opened once the drop is through: the drag's source waits for its answer while a message is up.
    QMetaObject::invokeMethod(this, [this, paths] { m_events.openDropped(paths); }, Qt::QueuedConnection);
}
