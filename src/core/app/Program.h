#pragma once

#include "DocumentTable.h"
#include "RecoveryCopies.h"
#include "RunEnd.h"
#include "SaveChangesQuestion.h"
#include "core/commands/Command.h"
#include "core/files/DocumentFiles.h"
#include "core/files/RecentFiles.h"
#include "core/ports/DocumentCreator.h"
#include "core/ports/EndRequests.h"
#include "core/ports/OpenDocuments.h"
#include "core/ports/Platform.h"
#include "core/ports/ProgramEvents.h"

#include <QtGlobal>

// The program's logic: start-up, the document table, every command the windows pass on, and the
// ends that the session manager and stop signals ask for, which RunEnd decides.
class Program : public ProgramEvents, public EndRequests, public DocumentCreator, private OpenDocuments
{
public:
    explicit Program(const Platform &platform);

    void startUp();
    void newUntitledDocument();

    const DocumentTable &documents() const { return m_table; }
    DocumentFiles &files() { return m_files; }
    RecentFiles &recentFiles() { return m_recent; }

    // Every button and menu item comes here; the commands it runs follow.
    void run(Command command, Document *document) override;
    void newDocument();
    void openDocument();
    void saveDocument(Document &document);
    void printDocument(Document &document);
    void reopenRecent(int index) override;
    void openDropped(const QStringList &paths) override;
    bool exitProgram() override;
    void documentResized(Document &document, bool minimized, int innerWidthTwips, int innerHeightTwips) override;
    bool documentMayClose(Document &document) override;
    void documentClosed(Document &document) override;
    void documentEdited(Document &document, qsizetype position, qsizetype removed, const QByteArray &inserted) override;
    void documentBackToSaved(Document &document) override;

    void sessionSaving(SessionSave &save) override;
    void sessionEnds() override;
    void stopSignal(int signal) override;

    Document *createDocumentWindow() override;

private:
    void documentStart(Document &document);
    // The caption of a document made with New, or recovered without a path.
    QString untitledCaption() const;
    // Offers back the documents that a run which did not end properly left in the recovery store.
    void offerRecovery();
    // A window holding a left copy's text, named as its document was; false when none could be made.
    bool recoverDocument(const RecoveryStore::Found &found);
    QList<Document *> openDocuments() const override { return m_table.openDocuments(); }

    Platform m_platform;
    DocumentTable m_table;
    RecentFiles m_recent;
    DocumentFiles m_files;
    SaveChangesQuestion m_question;
    RecoveryCopies m_copies;
    RunEnd m_runEnd;
};
