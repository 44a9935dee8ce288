/*
 * Gathers the inserts and deletes of an edit and reports them to screen readers later, from the
 * event loop, in the order they happened. post() schedules a single send() for the batch, while
 * caret and focus events go out at once. Nothing is gathered while accessibility is inactive.
 */
#include "TextAreaAnnouncer.h"

#include "ScintillaTextArea.h"

#include <QAccessible>

void TextAreaAnnouncer::beforeInsert(int position, int length)
{
    if (!QAccessible::isActive() || length <= 0)
        return;
    // Only one insert can be pending, and its text must be read before this change moves it.
    takePendingInsert();
    m_pendingInsert = {position, length};
    post();
}

void TextAreaAnnouncer::beforeDelete(int position, int length)
{
    if (!QAccessible::isActive() || length <= 0)
        return;
    takePendingInsert();
    m_changes.append({false, position, QString::fromLatin1(m_area.range(position, length), length)});
    post();
}

void TextAreaAnnouncer::caretMoved(int offset)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent event(&m_area, offset);
    QAccessible::updateAccessibility(&event);
}

void TextAreaAnnouncer::announceFocus()
{
    if (!QAccessible::isActive() || !m_area.hasFocus())
        return;
    QAccessibleEvent event(&m_area, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void TextAreaAnnouncer::post()
{
    // One batch per edit: the events go out once the edit is through.
    if (m_posted)
        return;
    m_posted = true;
    // Queued on the text area, so the call is dropped if the area is destroyed first.
    QMetaObject::invokeMethod(&m_area, [this] { send(); }, Qt::QueuedConnection);
}

void TextAreaAnnouncer::takePendingInsert()
{
    if (!m_pendingInsert)
        return;
    const auto [position, length] = *m_pendingInsert;
    m_pendingInsert.reset();
    if (position + length <= m_area.length())
        m_changes.append({true, position, QString::fromLatin1(m_area.range(position, length), length)});
}

void TextAreaAnnouncer::send()
{
    // Cleared first, and the list taken out below, so that an edit made while the events are
    // handled starts a new batch.
    m_posted = false;
    takePendingInsert();
    const QList<Change> changes = std::exchange(m_changes, {});
    for (const Change &change : changes) {
        if (change.inserted) {
            QAccessibleTextInsertEvent event(&m_area, change.position, change.text);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextRemoveEvent event(&m_area, change.position, change.text);
            QAccessible::updateAccessibility(&event);
        }
    }
}
