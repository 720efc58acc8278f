#include "theme/ui/style_properties.h"

#include <QStyle>
#include <QWidget>

void setStyleProperty(QWidget *widget, const char *name, const QVariant &value)
{
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return; // the first polish reads it
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    // Children's rules may name the property of this widget (option rows' labels).
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        child->style()->unpolish(child);
        child->style()->polish(child);
    }
    widget->update();
}

void setButtonVariant(QWidget *button, const char *variant)
{
    setStyleProperty(button, "variant", QString::fromLatin1(variant));
}

void setStyleRole(QWidget *widget, const char *role)
{
    setStyleProperty(widget, "role", QString::fromLatin1(role));
}
