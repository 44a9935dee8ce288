#include "DocumentStatusBar.h"

#include "core/ProductNames.h"
#include "core/commands/ObjectNames.h"
#include "desktop/widgets/Fonts.h"
#include "StatusTicker.h"

#include <QAccessibleWidget>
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
        m_panels.append(label);
    }
    m_panels[2]->setText(QStringLiteral("CAPS"));
    m_panels[3]->setText(QStringLiteral("NUM"));
    m_panels[4]->setText(ProductNames::statusPanel);
    connect(&ticker, &StatusTicker::changed, this, &DocumentStatusBar::showTicker);
    showTicker();
}

QLabel *DocumentStatusBar::panel(int index) const
{
    return m_panels.value(index);
}

void DocumentStatusBar::showTicker()
{
    m_panels[0]->setText(m_ticker.time());
    m_panels[0]->setAccessibleName(QStringLiteral("Time ") + m_ticker.time());
    m_panels[1]->setText(m_ticker.date());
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
