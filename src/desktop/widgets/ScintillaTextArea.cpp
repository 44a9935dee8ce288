#include "ScintillaTextArea.h"

#include "TextAreaAccessible.h"
#include "core/editing/CharacterReferences.h"

#include <QAccessible>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>

ScintillaTextArea::ScintillaTextArea(QWidget *parent) : QsciScintilla(parent), m_announcer(*this)
{
    // Screen readers are answered by the area's own accessible, in the program and its tests alike.
    static const bool factoryInstalled = (QAccessible::installFactory(&TextAreaAccessible::factory), true);
    Q_UNUSED(factoryInstalled);
    configure();
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
                if (type & SC_MOD_BEFOREINSERT)
                    m_announcer.beforeInsert(position, length);
                else if (type & SC_MOD_BEFOREDELETE)
                    m_announcer.beforeDelete(position, length);
                noteChange(position, type, length);
            });
    // The save point is told after the change that reached it or left it.
    connect(this, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this, &ScintillaTextArea::tellEdit);
    connect(this, &QsciScintillaBase::SCN_SAVEPOINTREACHED, this, [this] {
        tellEdit();
        if (!m_quiet)
            emit backToSaved();
    });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (!(updated & SC_UPDATE_SELECTION))
            return;
        keepSelectionStream();
        m_announcer.caretMoved(int(caretOffset()));
    });
}

void ScintillaTextArea::noteChange(int position, int type, int length)
{
    if (m_quiet || length <= 0 || !(type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    // The notices before a change carry no bytes: an insertion is read from the text once it is in.
    // Typing over a selection is one change, its deletion and insertion at one place.
    if (type & SC_MOD_BEFOREINSERT && m_pending && m_pending->inserted == 0 && m_pending->position == position) {
        m_pending->inserted = length;
        return;
    }
    tellEdit();
    m_pending = PendingEdit {position, (type & SC_MOD_BEFOREDELETE) ? length : 0, (type & SC_MOD_BEFOREINSERT) ? length : 0};
    if (!std::exchange(m_tellQueued, true))
        QMetaObject::invokeMethod(this, &ScintillaTextArea::tellEdit, Qt::QueuedConnection);
}

void ScintillaTextArea::tellEdit()
{
    m_tellQueued = false;
    if (!m_pending)
        return;
    const PendingEdit edit = *std::exchange(m_pending, std::nullopt);
    const QByteArray inserted = edit.inserted > 0 ? QByteArray(range(edit.position, edit.inserted), edit.inserted) : QByteArray();
    emit textEdited(edit.position, edit.removed, inserted);
}

void ScintillaTextArea::configure()
{
    SendScintilla(SCI_SETCODEPAGE, 0);
    SendScintilla(SCI_SETEOLMODE, SC_EOL_CRLF);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);
    // Defaults that make large documents slow: visible annotations, and the whole-document
    // layout cache that setWrapMode() would switch on.
    SendScintilla(SCI_ANNOTATIONSETVISIBLE, ANNOTATION_HIDDEN);
    SendScintilla(SCI_SETWRAPMODE, SC_WRAP_WORD);
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    // QScintilla turns every insert and delete notice into an accessibility event whose offset it
    // counts from the start of the text, which makes an edit deep in a large document slow. Only
    // the notices before a change are asked for; this area tells screen readers itself.
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    SendScintilla(SCI_SETHSCROLLBAR, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    SendScintilla(SCI_SETMARGINLEFT, 0, 2);
    setUtf8(false);
}

void ScintillaTextArea::keepSelectionStream()
{
    // A rectangular or multiple selection (Alt+drag, Alt+Shift+arrows) is not one run of text,
    // so a tag would wrap one thing and replace another: it becomes the run from anchor to caret.
    if (SendScintilla(SCI_GETSELECTIONMODE) == SC_SEL_STREAM && SendScintilla(SCI_GETSELECTIONS) <= 1)
        return;
    const bool rectangle = SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
    const long anchor = SendScintilla(rectangle ? SCI_GETRECTANGULARSELECTIONANCHOR : SCI_GETANCHOR);
    const long caret = SendScintilla(rectangle ? SCI_GETRECTANGULARSELECTIONCARET : SCI_GETCURRENTPOS);
    SendScintilla(SCI_CLEARSELECTIONS);
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
}

const char *ScintillaTextArea::range(qsizetype start, qsizetype length) const
{
    return reinterpret_cast<const char *>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), static_cast<long>(length)));
}

qsizetype ScintillaTextArea::length() const
{
    return qsizetype(SendScintilla(SCI_GETLENGTH));
}

qsizetype ScintillaTextArea::caretOffset() const
{
    return qsizetype(SendScintilla(SCI_GETCURRENTPOS));
}

const char *ScintillaTextArea::bytes() const
{
    return reinterpret_cast<const char *>(SendScintilla(SCI_GETCHARACTERPOINTER));
}

QByteArray ScintillaTextArea::text() const
{
    return QByteArray(bytes(), length());
}

void ScintillaTextArea::setText(const QByteArray &text)
{
    SendScintilla(SCI_TARGETWHOLEDOCUMENT);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), text.constData());
    SendScintilla(SCI_GOTOPOS, 0);
}

void ScintillaTextArea::loadBytes(const QByteArray &bytes)
{
    tellEdit();
    const QScopedValueRollback quiet(m_quiet, true);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(bytes.size() + 1));
    SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0);
}

qsizetype ScintillaTextArea::selStart() const
{
    return qsizetype(SendScintilla(SCI_GETSELECTIONSTART));
}

void ScintillaTextArea::setSelStart(qsizetype offset)
{
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(std::clamp<qsizetype>(offset, 0, length())));
}

qsizetype ScintillaTextArea::selLength() const
{
    return qsizetype(SendScintilla(SCI_GETSELECTIONEND) - SendScintilla(SCI_GETSELECTIONSTART));
}

QByteArray ScintillaTextArea::selText() const
{
    // The range alone, so the gap in Scintilla's buffer is not moved across the whole text.
    const qsizetype length = selLength();
    return length > 0 ? QByteArray(range(selStart(), length), length) : QByteArray();
}

void ScintillaTextArea::setSelText(const QByteArray &text)
{
    replaceSelectionBytes(text);
}

void ScintillaTextArea::replaceSelectionBytes(const QByteArray &bytes)
{
    keepSelectionStream();
    SendScintilla(SCI_TARGETFROMSELECTION);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    SendScintilla(SCI_GOTOPOS, SendScintilla(SCI_GETTARGETEND));
}

void ScintillaTextArea::giveFocus()
{
    // Qt tells screen readers of a focus that moves, not of one that stays: after a tag command
    // from a click the focus never left, yet the reader should hear where it is.
    if (hasFocus())
        announceFocus();
    else
        setFocus(Qt::OtherFocusReason);
}

void ScintillaTextArea::announceFocus()
{
    m_announcer.announceFocus();
}

bool ScintillaTextArea::event(QEvent *event)
{
    // Qt sends the focus while the frame is being activated (at start-up, after a dialog), which
    // a screen reader may take before it knows the frame is active, and then it only names the
    // frame; said again once the activation is through, it lands. The focus itself is given
    // back only after this event.
    if (event->type() == QEvent::WindowActivate && window()->focusWidget() == this)
        QMetaObject::invokeMethod(this, &ScintillaTextArea::announceFocus, Qt::QueuedConnection);
    return QsciScintilla::event(event);
}

void ScintillaTextArea::refresh()
{
    viewport()->repaint();
}

void ScintillaTextArea::setVisible(bool visible)
{
    // Hiding a widget passes its focus on; a hide and show around a resize must not lose it.
    if (!visible && hasFocus())
        m_refocusOnShow = true;
    QsciScintilla::setVisible(visible);
    if (visible && m_refocusOnShow) {
        m_refocusOnShow = false;
        setFocus(Qt::OtherFocusReason);
    }
}

void ScintillaTextArea::setWidthTwips(int twips)
{
    resize(qRound(twips * logicalDpiX() / 1440.0), height());
}

bool ScintillaTextArea::isModified() const
{
    return SendScintilla(SCI_GETMODIFY) != 0;
}

void ScintillaTextArea::setUnmodified()
{
    tellEdit();
    const QScopedValueRollback quiet(m_quiet, true);
    SendScintilla(SCI_SETSAVEPOINT);
}

void ScintillaTextArea::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Scintilla's own Ctrl+End lays out the whole document first; going straight to the end
    // position lays out only what is shown.
    if (event->key() == Qt::Key_End && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        const auto end = static_cast<unsigned long>(length());
        if (mods & Qt::ShiftModifier)
            SendScintilla(SCI_SETCURRENTPOS, end);
        else
            SendScintilla(SCI_GOTOPOS, end);
        SendScintilla(SCI_SCROLLCARET);
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && !CharacterReferences::fitsLatin1(typed) && !isReadOnly()) {
        replaceSelectionBytes(CharacterReferences::toLatin1(typed));
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void ScintillaTextArea::inputMethodEvent(QInputMethodEvent *event)
{
    const QString committed = event->commitString();
    if (committed.isEmpty() || CharacterReferences::fitsLatin1(committed)) {
        QsciScintilla::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    QsciScintilla::inputMethodEvent(&rest);
    replaceSelectionBytes(CharacterReferences::toLatin1(committed));
    event->accept();
}

QByteArray ScintillaTextArea::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    if (source->hasText() && !CharacterReferences::fitsLatin1(source->text())) {
        rectangular = false;
        return CharacterReferences::toLatin1(source->text());
    }
    return QsciScintilla::fromMimeData(source, rectangular);
}

QStringList ScintillaTextArea::droppedFiles(const QMimeData *source)
{
    QStringList paths;
    if (!source->hasUrls())
        return paths;
    for (const QUrl &url : source->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

bool ScintillaTextArea::acceptFiles(QDropEvent *event)
{
    if (droppedFiles(event->mimeData()).isEmpty())
        return false;
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void ScintillaTextArea::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptFiles(event))
        QsciScintilla::dragEnterEvent(event);
}

void ScintillaTextArea::dragMoveEvent(QDragMoveEvent *event)
{
    // No drop caret for files: they are opened, not placed in the text.
    if (!acceptFiles(event))
        QsciScintilla::dragMoveEvent(event);
}

void ScintillaTextArea::dropEvent(QDropEvent *event)
{
    // Addresses that name no local file, and text, go where the area's own drop puts them.
    if (!acceptFiles(event)) {
        QsciScintilla::dropEvent(event);
        return;
    }
    emit filesDropped(droppedFiles(event->mimeData()));
}
