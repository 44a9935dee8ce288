#include "Program.h"

#include "Messages.h"
#include "ProductNames.h"
#include "Skeleton.h"
#include "core/editing/TagCommands.h"
#include "core/editing/TagTable.h"
#include "core/ports/Document.h"
#include "core/ports/DocumentFrame.h"
#include "core/ports/MessageBox.h"
#include "core/ports/MousePointer.h"
#include "core/ports/Process.h"
#include "core/ports/SessionSave.h"
#include "core/ports/TextArea.h"

#include <utility>

// Marks questions about changed text as being on screen, for the stop signals that come meanwhile.
class Program::Asking
{
public:
    explicit Asking(Program &program) : m_program(program) { ++m_program.m_asking; }
    ~Asking()
    {
        if (--m_program.m_asking == 0)
            m_program.m_signalledWhileAsking = false;
    }
    Asking(const Asking &) = delete;
    Asking &operator=(const Asking &) = delete;

private:
    Program &m_program;
};

Program::Program(const Platform &platform)
    : m_platform(platform), m_recent(platform.settings, platform.recentItems), m_files(platform, *this, m_recent)
{
}

void Program::startUp()
{
    m_platform.frame.showMaximized();
    m_platform.process.setWorkingFolderToProgramFolder();
    m_table = DocumentTable();
    if (Document *first = createDocumentWindow())
        first->show();
    m_recent.loadRecentMenu();
}

void Program::newUntitledDocument()
{
    Document *document = createDocumentWindow();
    if (!document)
        return;
    document->setCaption(QStringLiteral("Untitled:") + QString::number(m_table.slotCount()));
    document->show();
}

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
    document->setModified(false);
    documentStart(*document);
    return document;
}

void Program::documentStart(Document &document)
{
    m_platform.pointer.moveTo(QPoint(300, 300));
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

void Program::reopenRecent(int index)
{
    m_files.reopenRecent(index);
}

bool Program::exitProgram()
{
    if (!mayDropAllChanges())
        return false;
    m_platform.process.exitNow();
    return true;
}

bool Program::anyChanged() const
{
    for (const Document *document : m_table.openDocuments()) {
        if (document->isModified())
            return true;
    }
    return false;
}

bool Program::mayDropAllChanges()
{
    const Asking asking(*this);
    for (Document *document : m_table.openDocuments()) {
        if (!mayDropChanges(*document))
            return false;
    }
    return true;
}

void Program::sessionSaving(SessionSave &save)
{
    m_sessionEndAgreed = false;
    // A question that is up already is the user's to answer first: the session cannot end before.
    if (m_asking > 0) {
        save.cancelEnd();
        return;
    }
    const Asking asking(*this);
    // Where the session manager forbids questions, the changes go with the session: the program keeps
    // nothing of a document but what was saved.
    if (anyChanged() && save.allowsQuestions() && !mayDropAllChanges()) {
        save.cancelEnd();
        return;
    }
    m_sessionEndAgreed = true;
}

void Program::sessionEnds()
{
    if (m_sessionEndAgreed) {
        m_platform.process.exitNow();
        return;
    }
    // Told to end unasked: the questions of Exit, unless they are on screen already.
    if (m_asking == 0)
        exitProgram();
}

void Program::stopSignal(int signal)
{
    if (m_asking > 0) {
        // The first signal is answered by the questions on screen; a second one insists.
        if (m_signalledWhileAsking)
            m_platform.process.endBySignal(signal);
        m_signalledWhileAsking = true;
        return;
    }
    endForSignal();
}

void Program::endForSignal()
{
    const Asking asking(*this);
    m_signalledWhileAsking = true;
    exitProgram();
}

bool Program::mayDropChanges(Document &document)
{
    if (!document.isModified())
        return true;
    // The document asked about comes to the front first, so that the question, the frame's title and
    // what a screen reader reads all name it; a Cancel leaves the user there. Save writes it as the
    // active document.
    m_platform.frame.activate(document);
    const QString name = document.filePath().isEmpty() ? document.caption() : document.filePath();
    switch (m_platform.messages.askUnsaved(Messages::saveChanges(name), ProductNames::title)) {
    case MessageBox::UnsavedChoice::Save:
        return m_files.saveCommand(document);
    case MessageBox::UnsavedChoice::Discard:
        return true;
    case MessageBox::UnsavedChoice::Cancel:
        break;
    }
    return false;
}

// A tag command, Save and Print are a document window's: without a document (the frame's own menu
// has none of them) they have nothing to work on.
void Program::run(Command command, Document *document)
{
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
    if (minimized || innerHeightTwips == 0)
        return;
    TextArea &area = document.textArea();
    area.setVisible(false);
    area.setWidthTwips(innerWidthTwips);
    area.setVisible(true);
}

bool Program::documentMayClose(Document &document)
{
    const bool outermost = m_asking == 0;
    const Asking asking(*this);
    const bool mayClose = mayDropChanges(document);
    // A stop signal that came while this document was asked about wants the whole program ended: once the
    // document has gone, the others are asked about.
    m_endAfterClose = mayClose && outermost && m_signalledWhileAsking;
    return mayClose;
}

void Program::documentClosed(Document &document)
{
    m_table.forget(&document);
    if (std::exchange(m_endAfterClose, false))
        endForSignal();
}
