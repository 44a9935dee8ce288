// The tag buttons on any text, caret and selection, through the program's own dispatch of a
// button's command, on the real text area (QScintilla, 8-bit) of a document window. The input is
// decoded by TagCase; selections may start or end between the CR and the LF of a line end.
#include "EditorHarness.h"
#include "FuzzCheck.h"
#include "TagCase.h"
#include "core/editing/TagTable.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"

using namespace FuzzCheck;

namespace {

EditorHarness *harness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startOffscreenApplication();
    harness = new EditorHarness;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TagCase c = TagCase::decode(data, size);
    context() = c.describe();
    harness->resetFakes();
    ScintillaTextArea &area = harness->text();

    area.loadBytes(c.text);
    area.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(c.selStart),
                       static_cast<long>(c.selStart + c.selLength));
    // If the text area moved a selection end (say, out of a CR LF pair), the property below
    // would be judged against a selection the user never had: that is told apart here.
    checkOffset(area.selStart(), c.selStart, "the text area keeps the selection start as set");
    checkOffset(area.selLength(), c.selLength, "the text area keeps the selection length as set");

    area.clearFocus();
    harness->program.run(c.command->tag, &harness->window());
    checkBytes(area.text(), c.expectedText, "the text after the button");
    checkOffset(area.selStart(), c.expectedCaret, "the caret after the button");
    checkOffset(area.caretOffset(), c.expectedCaret, "the caret itself is there, not only the selection start");
    checkOffset(area.selLength(), 0, "nothing is selected after the button");
    check(harness->window().focusWidget() == &area, "the button ends with the focus in the text area");
    check(harness->fakes.messages.shown.isEmpty(), "a tag button shows no message");

    // The button is one undoable edit: one undo brings the loaded text back, and nothing before it.
    area.SendScintilla(QsciScintillaBase::SCI_UNDO);
    checkBytes(area.text(), c.text, "one undo brings back the text before the button");
    check(area.SendScintilla(QsciScintillaBase::SCI_CANUNDO) == 0, "the load left nothing to undo");
    return 0;
}
