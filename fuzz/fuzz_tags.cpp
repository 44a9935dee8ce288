// The tag buttons on any text, caret and selection, through the program's own dispatch of a
// button's command, on the in-memory text area of the tests. The input is decoded by TagCase.
#include "FakePlatform.h"
#include "FuzzCheck.h"
#include "TagCase.h"
#include "core/app/Program.h"
#include "core/editing/TagTable.h"

#include <algorithm>

using namespace FuzzCheck;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TagCase c = TagCase::decode(data, size);
    context() = c.describe();

    FakePlatform fakes;
    Program program(fakes.platform());
    FakeDocument document(fakes.log, 1);
    FakeTextArea &area = document.area;
    area.loadBytes(c.text);
    area.select(c.selStart, c.selLength);
    checkBytes(area.selText(), c.text.mid(c.selStart, c.selLength), "the selection is the chosen slice");

    program.run(c.command->tag, &document);
    checkBytes(area.text(), c.expectedText, "the text after the button");
    checkOffset(area.selStart(), c.expectedCaret, "the caret after the button");
    checkOffset(area.selLength(), 0, "nothing is selected after the button");
    check(area.hasFocus && area.calls.constLast() == QStringLiteral("giveFocus"), "the button ends by giving the text area the focus");
    checkOffset(area.undoSteps, 1, "the button is one undoable edit");
    // Every dialog the fakes show is in their log, the answer-less ones included.
    const auto isDialog = [](const QString &entry) {
        return entry.startsWith(u"open dialog") || entry.startsWith(u"save dialog") || entry.startsWith(u"print dialog");
    };
    check(std::none_of(fakes.log.entries.cbegin(), fakes.log.entries.cend(), isDialog), "a tag button shows no dialog");
    check(fakes.messages.shown.isEmpty() && fakes.messages.asked.isEmpty() && fakes.printer.printed.isEmpty(),
          "a tag button shows no message and prints nothing");
    return 0;
}
