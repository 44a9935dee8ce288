/*
 * Takes the windows' commands and events and passes them to helpers: file work to m_files,
 * recovery copies to m_copies, exit and close decisions to m_runEnd. New, recovered and first
 * documents all come from createDocumentWindow, which claims a slot in m_table before the window
 * exists. Edits reach m_copies through documentEdited, and a copy is dropped once its document is
 * saved, closed or back at its saved text.
 */
#include "Program.h"

#include "Messages.h"
#include "core/ProductNames.h"
#include "Skeleton.h"
#include "core/editing/TagCommands.h"
#include "core/editing/TagTable.h"
#include "core/ports/Document.h"
#include "core/ports/DocumentFrame.h"
#include "core/ports/MessageBox.h"
#include "core/ports/MousePointer.h"
#include "core/ports/Process.h"
#include "core/ports/TextArea.h"

// m_files and m_runEnd receive *this while it is still under construction, so their constructors
// must not call back into it. Later members are also built from earlier ones, which makes the
// declaration order in the class matter.
Program::Program(const Platform &platform)
    : m_platform(platform), m_recent(platform.settings, platform.recentItems), m_files(platform, *this, m_recent),
      m_question(platform.frame, platform.messages, m_files), m_copies(platform.recovery, platform.messages),
      m_runEnd(*this, m_question, platform.process, m_copies)
{
    m_files.whenSaved([this](Document &document) { m_copies.drop(document); });
}

void Program::startUp()
{
    m_platform.frame.showMaximized();
    m_platform.process.setWorkingFolderToProgramFolder();
    // Starts the numbering over, so the first document takes slot 1.
    m_table = DocumentTable();
    if (Document *first = createDocumentWindow())
        first->show();
    m_recent.loadRecentMenu();
    // Reading what a run that died left, and asking, wait until the first document is drawn.
    m_platform.frame.afterShown([this] { offerRecovery(); });
}

void Program::offerRecovery()
{
    const QList<RecoveryStore::Found> found = m_platform.recovery.leftBehind();
    if (found.isEmpty())
        return;
    QStringList names;
    for (const RecoveryStore::Found &copy : found) {
        const QString name = copy.label.filePath.isEmpty() ? copy.label.caption : copy.label.filePath;
        names << (name.isEmpty() ? QStringLiteral("Untitled document") : name);
    }
    QStringList gone;
    switch (m_platform.messages.askRecover(Messages::recoverDocuments(names), ProductNames::title)) {
    case MessageBox::RecoverChoice::Recover:
        // Each recovered text is this run's copy before the old one goes.
        for (const RecoveryStore::Found &copy : found) {
            // A copy that got no window, because the slots ran out, is not added to gone and so
            // stays in the store.
            if (recoverDocument(copy))
                gone << copy.id;
        }
        break;
    case MessageBox::RecoverChoice::Discard:
        for (const RecoveryStore::Found &copy : found)
            gone << copy.id;
        break;
    // gone stays empty, so nothing is discarded.
    case MessageBox::RecoverChoice::Later:
        break;
    }
    if (!gone.isEmpty())
        m_copies.discardLeft(gone);
}

// Replaces the skeleton of a fresh window with the recovered text. The new copy is made once text,
// caption and path are in place, and before true tells the caller that the old copy may go.
bool Program::recoverDocument(const RecoveryStore::Found &found)
{
    Document *document = createDocumentWindow();
    if (!document)
        return false;
    document->textArea().loadBytes(found.text);
    // An untitled document gets a number of this run, as its old one may already be in use: a
    // former "Untitled:5" recovered into slot 2 becomes "Untitled:2".
    if (found.label.filePath.isEmpty()) {
        document->setCaption(untitledCaption());
    } else {
        // Its file stays as it is on disk: the first save asks before it replaces it.
        document->setCaption(found.label.caption);
        document->setFilePath(found.label.filePath);
    }
    // createDocumentWindow marked the window unchanged, yet this text is not in any saved file.
    document->setModified(true);
    document->show();
    m_copies.keepWhole(*document);
    return true;
}

void Program::newUntitledDocument()
{
    Document *document = createDocumentWindow();
    if (!document)
        return;
    document->setCaption(untitledCaption());
    document->show();
}

// Call it before another slot is taken, or the number will be a different document's. The start-up
// document uses slot 1 without this caption, so a new document right after it is "Untitled:2".
QString Program::untitledCaption() const
{
    // Named for the slot just taken, which the table counts.
    return QStringLiteral("Untitled:") + QString::number(m_table.slotCount());
}

// Returns null after telling the user when no slot is left, so callers must test the result. The
// window is returned unshown, which lets them set caption and text first.
Document *Program::createDocumentWindow()
{
    const std::optional<qint16> slot = m_table.newDocumentSlot();
    if (!slot) {
        m_platform.messages.show(Messages::tooManyDocuments, MessageBox::Icon::Exclamation, ProductNames::title);
        return nullptr;
    }
    Document *document = m_platform.frame.createDocument();
    m_table.setDocument(*slot, document);
    document->textArea().loadBytes(Skeleton::text);
    // After the load, so that the skeleton itself does not count as a change.
    document->setModified(false);
    documentStart(*document);
    return document;
}

void Program::documentStart(Document &document)
{
    m_platform.pointer.moveTo(QPoint(300, 300));
    // An offset into the skeleton, so the skeleton must already be loaded.
    document.textArea().setSelStart(Skeleton::caretOffset);
}

void Program::newDocument()
{
    newUntitledDocument();
}

void Program::openDocument()
{
    m_files.openDocumentCommand();
}

void Program::openDropped(const QStringList &paths)
{
    m_files.openDropped(paths);
}

void Program::reopenRecent(int index)
{
    m_files.reopenRecent(index);
}

bool Program::exitProgram()
{
    return m_runEnd.exitProgram();
}

void Program::sessionSaving(SessionSave &save)
{
    m_runEnd.sessionSaving(save);
}

void Program::sessionEnds()
{
    m_runEnd.sessionEnds();
}

void Program::stopSignal(int signal)
{
    m_runEnd.stopSignal(signal);
}

// A tag command, Save and Print are a document window's: without a document (the frame's own menu
// has none of them) they have nothing to work on.
void Program::run(Command command, Document *document)
{
    // Tag commands end here even without a document, so the switch below is reached only by
    // commands for which file() must hold a value.
    if (const std::optional<Command::Tag> tag = command.tag()) {
        if (document)
            TagCommands::run(document->textArea(), TagTable::command(*tag));
        return;
    }
    switch (*command.file()) {
    case Command::File::New:
        newDocument();
        break;
    case Command::File::Open:
        openDocument();
        break;
    case Command::File::Save:
        if (document)
            saveDocument(*document);
        break;
    case Command::File::Print:
        if (document)
            printDocument(*document);
        break;
    case Command::File::Exit:
        exitProgram();
        break;
    }
}

void Program::saveDocument(Document &document)
{
    m_files.saveCommand(document);
}

void Program::printDocument(Document &document)
{
    m_files.printCommand(document);
}

void Program::documentResized(Document &document, bool minimized, int innerWidthTwips, int innerHeightTwips)
{
    // A minimized or zero-height window leaves the text area at its last width.
    if (minimized || innerHeightTwips == 0)
        return;
    TextArea &area = document.textArea();
    area.setVisible(false);
    area.setWidthTwips(innerWidthTwips);
    area.setVisible(true);
}

bool Program::documentMayClose(Document &document)
{
    return m_runEnd.documentMayClose(document);
}

void Program::documentClosed(Document &document)
{
    // Only the table's pointer is cleared, and the slot stays counted. m_runEnd is told last, when
    // neither the table nor the copies hold the document any more.
    m_table.forget(&document);
    m_copies.drop(document);
    m_runEnd.documentClosed();
}

void Program::documentEdited(Document &document, qsizetype position, qsizetype removed, const QByteArray &inserted)
{
    m_runEnd.documentEdited();
    // The edit is passed on as a change, not as the whole text: replacing 2 bytes at offset 5 with
    // "abc" arrives as {5, 2, "abc"}.
    m_copies.edited(document, {position, removed, inserted});
}

void Program::documentBackToSaved(Document &document)
{
    // The text equals the saved one again, so there is nothing left to recover.
    m_copies.drop(document);
}
