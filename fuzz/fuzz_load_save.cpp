// Any bytes loaded into a document window come back unchanged from the text area, and the Save
// command writes exactly them plus the final CR LF to the disk.
//
// Input: the whole input is the document. Its last four bytes, read as two 16-bit numbers (low
// byte first), also choose a selection: start = first % (size + 1), length = second % (size - start + 1).
#include "EditorHarness.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QFile>

#include <algorithm>

using namespace FuzzCheck;

namespace {

// Built once and shared by all runs in the process, so a run must reset the fakes and load its own
// text over the previous one.
EditorHarness *harness = nullptr;
QString savePath;

struct Selection
{
    qsizetype start;
    qsizetype length;
};

// An input under four bytes still gives a valid selection, because FuzzInput reads 0 past its end.
// The single byte 65 gives first = 65 and second = 0, so start = 65 % 2 = 1 and length = 0.
Selection chosenSelection(const std::uint8_t *data, std::size_t size)
{
    // Never more than size, so the pointer below stays within the input.
    const std::size_t tail = std::min<std::size_t>(size, 4);
    FuzzInput input(data + size - tail, tail);
    const qsizetype first = input.u16();
    const qsizetype second = input.u16();
    const qsizetype n = qsizetype(size);
    const qsizetype start = first % (n + 1);
    return {start, second % (n - start + 1)};
}

QByteArray readBack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("the saved file can be opened again", file.errorString().toLocal8Bit());
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Goes first, because Qt widgets cannot be created before the application object.
    startOffscreenApplication();
    harness = new EditorHarness;
    savePath = harness->scratchFolder() + QStringLiteral("/page.htm");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    harness->resetFakes();
    DocumentWindow &window = harness->window();
    ScintillaTextArea &area = harness->text();
    // The size is passed explicitly, so zero bytes inside the input do not end the text early.
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    area.loadBytes(input);
    // Comes after the load, so the document counts as unchanged whatever the load did to the flag.
    window.setModified(false);
    checkBytes(area.text(), input, "text() after loadBytes is the loaded bytes");
    checkOffset(area.length(), input.size(), "the text area holds one byte per loaded byte");
    checkOffset(area.selStart(), 0, "the caret is at 0 after a load");
    checkOffset(area.selLength(), 0, "nothing is selected after a load");
    check(!window.isModified(), "a loaded document is unchanged");
    area.refresh();

    const Selection chosen = chosenSelection(data, size);
    // SCI_SETSEL takes two positions, not a start and a length. Start 3 and length 4 are sent as 3
    // and 7.
    area.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(chosen.start),
                       static_cast<long>(chosen.start + chosen.length));
    checkOffset(area.selStart(), chosen.start, "the selection starts where it was set");
    checkOffset(area.selLength(), chosen.length, "the selection is as long as it was set");
    checkBytes(area.selText(), input.mid(chosen.start, chosen.length), "selText() is the same slice of the loaded bytes");

    // Set before the save, so that a file dialog it opens is answered with the scratch path.
    harness->fakes.fileDialog.answers = {savePath};
    harness->program.saveDocument(window);
    if (!harness->fakes.messages.shown.isEmpty())
        fail("the save reports no failure", harness->fakes.messages.shown.constFirst().message.toLocal8Bit());
    // The CR LF belongs to the file alone. If the save appended it to the text area, each further
    // save would add another line end.
    checkBytes(area.text(), input, "saving leaves the text as it was");
    check(!window.isModified(), "a saved document is unchanged");
    check(window.caption() == savePath.toUpper(), "the caption is the saved path in capitals");
    check(window.filePath() == savePath, "the document remembers the path it was saved to");

    const QByteArray expected = input + QByteArrayLiteral("\r\n");
    // Read directly through QFile first, so that an error made alike by the program's writing and
    // reading cannot cancel itself out.
    checkBytes(readBack(savePath), expected, "the saved file is the text plus CR LF");
    const FileSystem::ReadResult again = harness->files.readAll(savePath);
    // Has to hold before the next line dereferences the optional.
    check(again.bytes.has_value(), "the program reads its saved file again", again.error.toLocal8Bit());
    checkBytes(*again.bytes, expected, "the program reads back what it saved");
    return 0;
}
