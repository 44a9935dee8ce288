#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class ScintillaTextArea;

// Tells screen readers what happens in a text area: its inserts and deletes, its caret and its
// focus. QScintilla's own notices count characters from the start of the text on every edit;
// in the 8-bit model the byte position is the offset, so these cost nothing however large the text.
class TextAreaAnnouncer
{
public:
    explicit TextAreaAnnouncer(ScintillaTextArea &area) : m_area(area) {}

    // The notices that come before a change: an insert's text is read once it is in (at the next
    // change, or when the events go out after the edit), a delete's while it is still there.
    void beforeInsert(int position, int length);
    void beforeDelete(int position, int length);
    void caretMoved(int offset);
    // Says that the area has the keyboard focus, when it has.
    void announceFocus();

private:
    struct Change
    {
        bool inserted;
        int position;
        QString text;
    };

    void post();
    void takePendingInsert();
    void send();

    ScintillaTextArea &m_area;
    QList<Change> m_changes;
    std::optional<std::pair<int, int>> m_pendingInsert;  // position and length of an insert under way
    bool m_posted = false;
};
