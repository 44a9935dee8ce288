#pragma once

#include <QString>

// Modal message boxes with an OK button, the question asked before unsaved work is dropped, the one
// asked before a save would replace work the user has not seen, and the offer of recovered documents.
class MessageBox
{
public:
    enum class Icon { None, Exclamation };
    enum class UnsavedChoice { Save, Discard, Cancel };
    // The button that lets the save go on: Replace the file that is there, or Save where it has gone.
    enum class GoOnButton { Replace, Save };
    enum class RecoverChoice { Recover, Discard, Later };

    virtual ~MessageBox() = default;

    virtual void show(const QString &message, Icon icon, const QString &title) = 0;
    // The same box, put up once the event at hand is done: for what is found in the middle of an edit.
    virtual void showLater(const QString &message, Icon icon, const QString &title) = 0;
    virtual UnsavedChoice askUnsaved(const QString &message, const QString &title) = 0;
    // A warning with that button and Cancel, which is the default (Escape too): true to go on.
    virtual bool askReplace(const QString &message, GoOnButton button, const QString &title) = 0;
    // The question after a run that did not end properly: Recover (the default), Discard, or Later
    // (Escape too), which keeps the copies for the next start.
    virtual RecoverChoice askRecover(const QString &message, const QString &title) = 0;
};
