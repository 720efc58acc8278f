/*
 * Resolves the ink on each call: role first, then fixed colour, then the palette, which needs a
 * non-null widget.
 */
#include "theme/ui/icon_ink.h"

#include "theme/ui/scheme_of.h"

#include <QPalette>
#include <QWidget>

QColor IconInk::on(const QWidget *widget) const
{
    if (_role)
        return schemeColor(widget, _role);
    return _color.value_or(widget->palette().color(QPalette::WindowText));
}
