/*
 * Installs, with the first box made, the factory that gives a ChoiceBox its accessible interface.
 */
#include "ChoiceBox.h"

#include "ChoiceBoxAccessible.h"

namespace {

QAccessibleInterface *choiceBoxFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(ChoiceBox::staticMetaObject.className()) && object->isWidgetType())
        return new ChoiceBoxAccessible(static_cast<ChoiceBox *>(object));
    // Null lets Qt try its other factories.
    return nullptr;
}

} // namespace

ChoiceBox::ChoiceBox(QWidget *parent) : QComboBox(parent)
{
    static const bool installed = (QAccessible::installFactory(&choiceBoxFactory), true);
    Q_UNUSED(installed);
}
