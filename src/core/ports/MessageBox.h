#pragma once

#include <QString>

// Modal message boxes with an OK button, and the question asked before unsaved work is dropped.
class MessageBox
{
public:
    enum class Icon { None, Exclamation };
    enum class UnsavedChoice { Save, Discard, Cancel };

    virtual ~MessageBox() = default;

    virtual void show(const QString &message, Icon icon, const QString &title) = 0;
    virtual UnsavedChoice askUnsaved(const QString &message, const QString &title) = 0;
};
