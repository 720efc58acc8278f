#pragma once

#include "theme/scheme_role.h"

#include <QObject>
#include <QPalette>
#include <QRgb>

#include <functional>

class QWidget;

// Runs `rebuild` once, after the current event, whenever the application's theme
// changes while `widget` lives: for pages that bake theme colours into palettes,
// pixmaps or drawings of their own, so that they follow a theme switch at once.
void rebuildOnThemeChange(QWidget *widget, std::function<void()> rebuild);

// Gives `slot` of `widget`'s own palette the scheme's `role`, now and again after each
// theme switch (a colour set in a widget's palette by hand no longer follows the theme).
void followSchemeColor(QWidget *widget, QPalette::ColorRole slot, SchemeRole role);

// The watcher behind rebuildOnThemeChange (a child of the widget it watches).
class ThemeFollower : public QObject
{
    Q_OBJECT
public:
    ThemeFollower(QWidget *widget, std::function<void()> rebuild);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> _rebuild;
    QRgb _window;
    QRgb _text;
    bool _pending = false;
};
