#pragma once

#include <QTranslator>

// Qt's own words (the dialogs' labels, the message boxes' buttons, the print dialog) in the user's
// language: Qt's translation for the system locale, in force while this lives. The program's own
// captions and messages are not translated.
class QtTranslation
{
public:
    QtTranslation();
    ~QtTranslation();
    QtTranslation(const QtTranslation &) = delete;
    QtTranslation &operator=(const QtTranslation &) = delete;

    // True when a translation was found for the locale and is in force.
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};
