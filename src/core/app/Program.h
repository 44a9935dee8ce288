#pragma once

#include "DocumentTable.h"
#include "core/commands/Command.h"
#include "core/ports/EndRequests.h"
#include "core/ports/ProgramEvents.h"
#include "core/ports/DocumentCreator.h"
#include "core/files/DocumentFiles.h"
#include "core/files/RecentFiles.h"
#include "core/ports/Platform.h"

#include <QtGlobal>

// The program's logic: start-up, the document table, every command the windows pass on, and the
// ends that the session manager and stop signals ask for.
class Program : public ProgramEvents, public EndRequests, public DocumentCreator
{
public:
    explicit Program(const Platform &platform);

    void startUp();
    void newUntitledDocument();

    const DocumentTable &documents() const { return m_table; }
    DocumentFiles &files() { return m_files; }

    // Every button and menu item comes here; the commands it runs follow.
    void run(Command command, Document *document) override;
    void newDocument();
    void openDocument();
    void saveDocument(Document &document);
    void printDocument(Document &document);
    void reopenRecent(int index) override;
    bool exitProgram() override;
    void documentResized(Document &document, bool minimized, int innerWidthTwips, int innerHeightTwips) override;
    bool documentMayClose(Document &document) override;
    void documentClosed(Document &document) override;

    void sessionSaving(SessionSave &save) override;
    void sessionEnds() override;
    void stopSignal(int signal) override;

    Document *createDocumentWindow() override;

private:
    class Asking;

    void documentStart(Document &document);
    bool anyChanged() const;
    // Asks about every changed document in turn, as Exit does; false at the first one the user keeps.
    bool mayDropAllChanges();
    // Asks about a changed document; false when the user chose to keep it (or its save failed).
    bool mayDropChanges(Document &document);
    // The questions of Exit for a stop signal; a second signal while they are up ends the program.
    void endForSignal();

    Platform m_platform;
    DocumentTable m_table;
    RecentFiles m_recent;
    DocumentFiles m_files;
    // Questions about changed text are on screen (or the Save dialog of one of them), how many deep.
    int m_asking = 0;
    // A stop signal came while they are; the next one ends the program at once.
    bool m_signalledWhileAsking = false;
    // Such a signal came while a document's own close was asked about; the end follows the close.
    bool m_endAfterClose = false;
    // The session's last save found nothing the user wants kept: its end comes without questions.
    bool m_sessionEndAgreed = false;
};
