#include "DocumentStatusBar.h"

#include "core/ProductNames.h"
#include "core/commands/ObjectNames.h"
#include "desktop/widgets/Fonts.h"
#include "StatusTicker.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Screen readers find the bar by its role and read each panel's name: what it is, and its state.
QAccessibleInterface *accessibleStatusBar(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(DocumentStatusBar::staticMetaObject.className()) && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::StatusBar);
    return nullptr;
}

QString onOff(const QString &lock, bool on)
{
    return lock + (on ? QStringLiteral(" on") : QStringLiteral(" off"));
}

} // namespace

DocumentStatusBar::DocumentStatusBar(const StatusTicker &ticker, QWidget *parent) : QWidget(parent), m_ticker(ticker)
{
    static const bool factoryInstalled = (QAccessible::installFactory(&accessibleStatusBar), true);
    Q_UNUSED(factoryInstalled);
    setObjectName(ObjectNames::StatusBar1);
    setFont(Fonts::statusFont());
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 5; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1StringView(ObjectNames::statusPanelPrefix) + QString::number(i + 1));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Equal shares of the width, whatever each panel holds.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(label, 1);
        label->installEventFilter(this);
        m_panels.append(label);
        m_texts.append(QString());
    }
    setPanelText(2, QStringLiteral("CAPS"));
    setPanelText(3, QStringLiteral("NUM"));
    setPanelText(4, ProductNames::statusPanel);
    // Read whole, however narrow the panel.
    m_panels[4]->setAccessibleName(ProductNames::statusPanel);
    connect(&ticker, &StatusTicker::changed, this, &DocumentStatusBar::showTicker);
    showTicker();
}

QLabel *DocumentStatusBar::panel(int index) const
{
    return m_panels.value(index);
}

bool DocumentStatusBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        const int index = m_panels.indexOf(static_cast<QLabel *>(watched));
        if (index >= 0)
            fitPanelText(index);
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentStatusBar::setPanelText(int index, const QString &text)
{
    m_texts[index] = text;
    fitPanelText(index);
}

// A centred text wider than its panel would lose both its ends; it loses its end to an ellipsis
// instead. Before the panel is laid out it holds the whole text.
void DocumentStatusBar::fitPanelText(int index)
{
    QLabel *label = m_panels[index];
    const int width = label->contentsRect().width() - 2 * label->margin();
    const QString &text = m_texts[index];
    label->setText(label->width() > 0 ? label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(width, 0)) : text);
}

void DocumentStatusBar::showTicker()
{
    setPanelText(0, m_ticker.time());
    m_panels[0]->setAccessibleName(QStringLiteral("Time ") + m_ticker.time());
    setPanelText(1, m_ticker.date());
    m_panels[1]->setAccessibleName(QStringLiteral("Date ") + m_ticker.date());
    const auto locks = m_ticker.locks();
    // A lock that is off, or cannot be read, is drawn dimmed, and read out as off.
    const bool caps = locks && locks->caps;
    const bool num = locks && locks->num;
    m_panels[2]->setEnabled(caps);
    m_panels[2]->setAccessibleName(onOff(QStringLiteral("CAPS"), caps));
    m_panels[3]->setEnabled(num);
    m_panels[3]->setAccessibleName(onOff(QStringLiteral("NUM"), num));
}
