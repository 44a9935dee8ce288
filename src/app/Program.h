#pragma once

#include "app/DocumentTable.h"
#include "files/RecentFiles.h"
#include "platform/Platform.h"
#include "platform/ProgramEvents.h"

#include <QtGlobal>

// The program's logic: start-up, the document table and every command the windows pass on.
class Program : public ProgramEvents
{
public:
    explicit Program(const Platform &platform);

    void startUp();
    void NewUntitledDocument();

    const DocumentTable &documents() const { return m_table; }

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

private:
    // Takes a slot and creates its window with the skeleton and the document start; null when
    // every slot number is used (the user has been told).
    Document *createDocumentWindow();
    void documentStart(Document &document);

    Platform m_platform;
    DocumentTable m_table;
    RecentFiles m_recent;
};
