/*
 * Lays out a row of five panels and keeps four of them in step with the ticker. The constructor
 * sets the lasting texts; each change signal then runs showTicker, which rewrites the time and
 * date and only enables or dims the two lock panels.
 */
#include "DocumentStatusBar.h"

#include "Fonts.h"
#include "StatusTicker.h"

#include <QHBoxLayout>
#include <QLabel>

DocumentStatusBar::DocumentStatusBar(const StatusTicker &ticker, QWidget *parent) : QWidget(parent), m_ticker(ticker)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setFont(Fonts::statusFont());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 5; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusBar1_panel%1").arg(i + 1));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Equal shares of the width, whatever each panel holds.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(label, 1);
        m_panels.append(label);
    }
    m_panels[2]->setText(QStringLiteral("CAPS"));
    m_panels[3]->setText(QStringLiteral("NUM"));
    m_panels[4]->setText(QStringLiteral("Corvane HTML Editor"));
    connect(&ticker, &StatusTicker::changed, this, &DocumentStatusBar::showTicker);
    // Fills the panels now, as the signal alone would leave them blank until the ticker's first
    // change.
    showTicker();
}

QLabel *DocumentStatusBar::panel(int index) const
{
    // An index outside 0 to 4 gives nullptr, where operator[] would be undefined.
    return m_panels.value(index);
}

void DocumentStatusBar::showTicker()
{
    m_panels[0]->setText(m_ticker.time());
    m_panels[1]->setText(m_ticker.date());
    const auto locks = m_ticker.locks();
    // A lock that is off, or cannot be read, is drawn dimmed.
    m_panels[2]->setEnabled(locks && locks->caps);
    m_panels[3]->setEnabled(locks && locks->num);
}
