/*
 * Finds the dialog's buttons among its finished widgets and gives each one it knows a description.
 * Tool buttons are known by their accessible name, so that must be set beforehand from the same
 * words in Qt's own translation context. The others are looked up in the button box by their
 * standard role.
 */
#include "DialogSpeech.h"

#include "core/commands/ObjectNames.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>

namespace {

QString words(const char *text)
{
    return QCoreApplication::translate("DialogSpeech", text);
}

QString qtWords(const char *text)
{
    return QCoreApplication::translate("QFileDialog", text);
}

} // namespace

void DialogSpeech::describe(QWidget &dialog)
{
    const struct
    {
        const char *name;  // the button's accessible name, in Qt's words
        const char *description;
    } tools[] = {
        {"Back", "Go back to the folder shown before it (Alt+Left)"},
        {"Forward", "Go forward again to the folder shown after it (Alt+Right)"},
        {"Parent Directory", "Go up to the folder that holds this one (Alt+Up)"},
        {"Create New Folder", "Make a new folder in this one"},
    };
    // A tool button whose name matches no entry keeps the description it has.
    for (QToolButton *button : dialog.findChildren<QToolButton *>()) {
        for (const auto &tool : tools) {
            if (button->accessibleName() == qtWords(tool.name))
                button->setAccessibleDescription(words(tool.description));
        }
    }
    auto *box = dialog.findChild<QDialogButtonBox *>(ObjectNames::buttonBox);
    if (!box)
        return;
    // button() gives null for a role the box was not given, so one function serves both the Open
    // and the Save dialog.
    if (QPushButton *open = box->button(QDialogButtonBox::Open))
        open->setAccessibleDescription(words("Open the file named, or enter the folder named"));
    if (QPushButton *save = box->button(QDialogButtonBox::Save))
        save->setAccessibleDescription(words("Save under the name given, or enter the folder named"));
    if (QPushButton *cancel = box->button(QDialogButtonBox::Cancel))
        cancel->setAccessibleDescription(words("Close the dialog without choosing a file"));
}
