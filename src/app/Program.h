#pragma once

#include "app/DocumentTable.h"
#include "app/ProgramEvents.h"
#include "files/DocumentCreator.h"
#include "files/DocumentFiles.h"
#include "files/RecentFiles.h"
#include "platform/Platform.h"

#include <QtGlobal>

// The program's logic: start-up, the document table and every command the windows pass on.
class Program : public ProgramEvents, public DocumentCreator
{
public:
    explicit Program(const Platform &platform);

    void startUp();
    void NewUntitledDocument();

    const DocumentTable &documents() const { return m_table; }
    DocumentFiles &files() { return m_files; }

    void newDocument() override;
    void openDocument() override;
    void reopenRecent(int index) override;
    bool exitProgram() override;
    void toolbarButton(Document &document, const QString &key) override;
    void saveDocument(Document &document) override;
    void printDocument(Document &document) override;
    void documentResized(Document &document, bool minimized, int innerWidthTwips, int innerHeightTwips) override;
    bool documentMayClose(Document &document) override;
    void documentClosed(Document &document) override;

    Document *createDocumentWindow() override;

private:
    void documentStart(Document &document);
    // Asks about a changed document; false when the user chose to keep it (or its save failed).
    bool mayDropChanges(Document &document);

    Platform m_platform;
    DocumentTable m_table;
    RecentFiles m_recent;
    DocumentFiles m_files;
};
