#pragma once

#include <QVariant>

class QWidget;

// Sets a dynamic property that the application style sheet reads ("role",
// "variant", "selected", "pending": see AppTheme) and re-polishes `widget` when
// the value changed, so that the new style shows at once.
void setStyleProperty(QWidget *widget, const char *name, const QVariant &value);

// Shorthands: setStyleProperty(button, "variant", variant) and (widget, "role", role).
void setButtonVariant(QWidget *button, const char *variant);
void setStyleRole(QWidget *widget, const char *role);
