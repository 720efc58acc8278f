#pragma once

#include "theme/scheme_role.h"

#include <QColor>

#include <optional>

class QWidget;

// The colour a drawn icon paints in, read each time it paints: a role of the theme's
// scheme (follows a live theme switch), a fixed colour (for icons over photos and
// other fills of their own), or none (the text colour of the widget's palette).
class IconInk
{
public:
    IconInk() = default;
    IconInk(std::nullopt_t) {}
    IconInk(SchemeRole role) : _role(role) {}
    IconInk(const QColor &color) : _color(color) {}
    IconInk(Qt::GlobalColor color) : _color(QColor(color)) {}
    IconInk(const std::optional<QColor> &color) : _color(color) {}

    // The colour to paint `widget`'s icon in now.
    QColor on(const QWidget *widget) const;

private:
    SchemeRole _role = nullptr;
    std::optional<QColor> _color;
};
