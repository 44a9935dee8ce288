/*
 * Models an editable text area over a byte array, recording the requests that change or refresh
 * it. Offsets count bytes, and the edits keep the selection inside the text. Replacing text or the
 * selection adds an undo step, while loading bytes resets the count to 0.
 */
#include "FakeTextArea.h"

#include <algorithm>

void FakeTextArea::setText(const QByteArray &text)
{
    calls << QStringLiteral("setText");
    m_text = text;
    m_selStart = 0;
    m_selLength = 0;
    ++undoSteps;
}

void FakeTextArea::loadBytes(const QByteArray &bytes)
{
    calls << QStringLiteral("loadBytes");
    m_text = bytes;
    m_selStart = 0;
    m_selLength = 0;
    undoSteps = 0;
}

void FakeTextArea::setSelStart(qsizetype offset)
{
    calls << QStringLiteral("setSelStart %1").arg(offset);
    if (log)
        log->add(QStringLiteral("caret %1").arg(offset));
    // The call list and log keep the offset as requested; only the stored caret is clamped.
    m_selStart = std::clamp<qsizetype>(offset, 0, m_text.size());
    m_selLength = 0;
}

void FakeTextArea::setSelText(const QByteArray &text)
{
    calls << QStringLiteral("setSelText");
    // With "abcd" and "bc" selected, inserting "X" gives "aXd" with the caret at 2.
    m_text.replace(m_selStart, m_selLength, text);
    m_selStart += text.size();
    m_selLength = 0;
    ++undoSteps;
}

void FakeTextArea::giveFocus()
{
    calls << QStringLiteral("giveFocus");
    hasFocus = true;
}

void FakeTextArea::refresh()
{
    calls << QStringLiteral("refresh");
}

void FakeTextArea::setVisible(bool visible)
{
    calls << (visible ? QStringLiteral("show") : QStringLiteral("hide"));
    this->visible = visible;
}

void FakeTextArea::setWidthTwips(int twips)
{
    calls << QStringLiteral("width %1").arg(twips);
    widthTwips = twips;
}

void FakeTextArea::select(qsizetype start, qsizetype length)
{
    m_selStart = std::clamp<qsizetype>(start, 0, m_text.size());
    // Clamped against the start already corrected: select(3, 10) on 5 bytes selects 2.
    m_selLength = std::clamp<qsizetype>(length, 0, m_text.size() - m_selStart);
}
