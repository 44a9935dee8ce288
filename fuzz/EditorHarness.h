#pragma once

#include "FakePlatform.h"
#include "core/app/Program.h"
#include "core/ports/DocumentFrame.h"
#include "desktop/Desktop.h"
#include "core/ports/KeyLockState.h"
#include "desktop/widgets/StatusTicker.h"

#include <QString>

class DocumentWindow;
class ScintillaTextArea;

// Creates the one QApplication of a fuzz run, on the offscreen platform. Call once, first.
void startOffscreenApplication();

// Lock keys that cannot be read, as on a desktop without X11.
class UnknownKeyLocks : public KeyLockState
{
public:
    std::optional<Locks> read() const override { return std::nullopt; }
};

// A frame of one document window that is always the active one: every input goes through it,
// so a run never uses up the document slots.
class SingleDocumentFrame : public DocumentFrame
{
public:
    SingleDocumentFrame(const StatusTicker &ticker, PrintDialog &printDialog);
    void setEvents(ProgramEvents &events) { m_events = &events; }

    void showMaximized() override {}
    void afterShown(std::function<void()> work) override { work(); }
    Document *createDocument() override;
    Document *activeDocument() const override;
    void activate(Document &) override {}

    DocumentWindow *window() const { return m_window; }

private:
    const StatusTicker &m_ticker;
    PrintDialog &m_printDialog;
    ProgramEvents *m_events = nullptr;
    DocumentWindow *m_window = nullptr;
};

// The program's logic over a real document window (its QScintilla text area) and the local disk,
// with fakes for the dialogs, printer, settings and exit, and no ties to the session. Built once
// per run and never destroyed, so nothing is torn down after the QApplication at exit.
class EditorHarness
{
public:
    EditorHarness();

    DocumentWindow &window() const { return *frame.window(); }
    ScintillaTextArea &text() const;
    // Forgets what the fakes recorded for the previous input, so a long run does not grow.
    void resetFakes();
    // A folder of this run's own for saved files: under /dev/shm when it can, removed at exit.
    QString scratchFolder() const;

    FakePlatform fakes;
    UnknownKeyLocks keyLocks;
    StatusTicker ticker {keyLocks};
    FakePrintDialog printDialog {fakes.log};
    SingleDocumentFrame frame {ticker, printDialog};
    Desktop desktop;
    Program &program;
    FileSystem &files;

private:
    void warmUp();
};
