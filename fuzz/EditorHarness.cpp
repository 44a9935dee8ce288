/*
 * Builds the program around one real document window and fake outside services, so that many
 * inputs can be run in one process. startOffscreenApplication() has to run first, since the
 * EditorHarness constructor creates widgets. That constructor hands the fakes and the frame to
 * Desktop, has the program create its document, shows it and paints warm-up text. The same window
 * then serves later inputs, and resetFakes() clears what the fakes recorded.
 */
#include "EditorHarness.h"

#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

void startOffscreenApplication()
{
    // Has to be set before the QApplication is constructed, because that is when Qt picks its
    // platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own arguments out of argv: libFuzzer's flags are kept away from it.
    static int argc = 1;
    // QApplication keeps using argc and argv after its constructor returns, so they are static
    // rather than locals.
    static char name[] = "velloran-fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

SingleDocumentFrame::SingleDocumentFrame(const StatusTicker &ticker, PrintDialog &printDialog)
    : m_ticker(ticker), m_printDialog(printDialog)
{
}

Document *SingleDocumentFrame::createDocument()
{
    // Later calls return the same window. The first dereferences m_events, so setEvents() must
    // have run by then; the callback given to Desktop does that.
    if (!m_window)
        m_window = new DocumentWindow(*m_events, m_ticker, m_printDialog);
    return m_window;
}

Document *SingleDocumentFrame::activeDocument() const
{
    return m_window;
}

EditorHarness::EditorHarness()
    : desktop(DesktopOptions {.frame = DesktopOptions::Frame {frame, fakes.recentItems,
                                                             [this](ProgramEvents &events) { frame.setEvents(events); }},
                              .fileDialog = &fakes.fileDialog,
                              .folders = &fakes.folders,
                              .messages = &fakes.messages,
                              .pointer = &fakes.pointer,
                              .printer = &fakes.printer,
                              .process = &fakes.process,
                              .settings = &fakes.settings,
                              .recovery = &fakes.recovery,
                              .sessionManagement = false,
                              .stopSignals = false}),
      program(desktop.program()), files(desktop.platform().files)
{
    // Has to come before window(), which dereferences the frame's pointer.
    program.createDocumentWindow();
    // Shown, so that the text area lays out and paints what each input puts into it.
    window().show();
    warmUp();
    resetFakes();
}

void EditorHarness::warmUp()
{
    // The font database and the fallback fonts load on the first paint of each character; their
    // one-time allocations are made here rather than counted as a leak of the first input.
    QByteArray everyByte;
    for (int c = 0; c < 256; ++c)
        everyByte += char(c);
    ScintillaTextArea &area = text();
    for (int line = 0; line < 16; ++line) {
        // Rotates the 256 bytes by 16 per pass: pass 1 starts at byte 16 and ends with byte 15.
        // Each value thus comes near the start of the text once.
        area.loadBytes(everyByte.mid(line * 16) + everyByte.left(line * 16));
        area.refresh();
        QCoreApplication::processEvents();
    }
    area.loadBytes(QByteArray());
    area.refresh();
}

ScintillaTextArea &EditorHarness::text() const
{
    return *window().textControl();
}

void EditorHarness::resetFakes()
{
    fakes.log.entries.clear();
    fakes.fileDialog.answers.clear();
    fakes.messages.shown.clear();
    fakes.messages.asked.clear();
    fakes.pointer.moves.clear();
    fakes.printer.printed.clear();
    printDialog.shownWithFlags.clear();
}

QString EditorHarness::scratchFolder() const
{
    // Static, so the first call creates the folder, later ones share it, and it is removed when
    // statics are destroyed.
    static const QTemporaryDir folder([] {
        QString base = qEnvironmentVariable("VELLORAN_FUZZ_TMP");
        if (base.isEmpty())
            base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return base + QStringLiteral("/velloran-fuzz-XXXXXX");
    }());
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder: %s\n", qPrintable(folder.errorString()));
        std::abort();
    }
    return folder.path();
}
