#pragma once

#include <QWidget>

class QLabel;
class StatusTicker;

// Five equal panels along the bottom of a document window: time, date, CAPS, NUM and the
// program's name. They keep themselves up to date; no command touches them.
class DocumentStatusBar : public QWidget
{
    Q_OBJECT

public:
    DocumentStatusBar(const StatusTicker &ticker, QWidget *parent = nullptr);

    QLabel *panel(int index) const;

private:
    void showTicker();

    const StatusTicker &m_ticker;
    QList<QLabel *> m_panels;
};
