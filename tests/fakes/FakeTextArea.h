#pragma once

#include "core/ports/TextArea.h"

#include <QStringList>

// The log that the fakes of one test share, so a test can check the order in which the program used them.
struct EventLog
{
    QStringList entries;
    void add(const QString &entry) { entries << entry; }
};

// A text area that keeps its bytes, caret and selection in memory and records what was asked of it.
class FakeTextArea : public TextArea
{
public:
    QByteArray text() const override { return m_text; }
    void setText(const QByteArray &text) override;
    void loadBytes(const QByteArray &bytes) override;
    qsizetype selStart() const override { return m_selStart; }
    void setSelStart(qsizetype offset) override;
    qsizetype selLength() const override { return m_selLength; }
    QByteArray selText() const override { return m_text.mid(m_selStart, m_selLength); }
    void setSelText(const QByteArray &text) override;
    void giveFocus() override;
    void refresh() override;
    void setVisible(bool visible) override;
    void setWidthTwips(int twips) override;

    // Test set-up: selects length bytes from start.
    void select(qsizetype start, qsizetype length);

    QStringList calls;
    EventLog *log = nullptr;  // where caret placements are also written, when set
    bool hasFocus = false;
    bool visible = true;
    int widthTwips = 9375;
    int undoSteps = 0;

private:
    QByteArray m_text;
    qsizetype m_selStart = 0;
    qsizetype m_selLength = 0;
};
