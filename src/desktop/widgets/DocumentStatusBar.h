#pragma once

#include <QWidget>

class QLabel;
class StatusTicker;

// Five equal panels along the bottom of a document window: time, date, CAPS, NUM and the
// program's name. They keep themselves up to date; no command touches them. The bar paints its
// whole place, so that the page, left its height in a short window, does not show through it.
class DocumentStatusBar : public QWidget
{
    Q_OBJECT

public:
    DocumentStatusBar(const StatusTicker &ticker, QWidget *parent = nullptr);

    QLabel *panel(int index) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTicker();
    void setPanelText(int index, const QString &text);
    void fitPanelText(int index);

    const StatusTicker &m_ticker;
    QList<QLabel *> m_panels;
    QStringList m_texts; // each panel's whole text, shown elided where the panel is narrower
};
