/*
 * Turns the theme setting into the application's style, palette and style sheet. The desktop's
 * darkness is sampled once, in the constructor, because apply() later replaces the palette it is
 * read from. The constructor applies nothing itself: the first theme waits for a call to apply()
 * or a settings change.
 */
#include "theme/ui/theme_applier.h"

#include "settings/theme_settings.h"
#include "theme/ui/desktop_style.h"
#include "theme/ui/scheme_of.h"

#include <QApplication>

ThemeApplier::ThemeApplier(QApplication &app, ThemeSettings &settings, QObject *parent)
    : QObject(parent), _app(app), _settings(settings),
      _systemDark(paletteIsDark(app.palette()))
{
    connect(&_settings, &ThemeSettings::changed, this, &ThemeApplier::apply);
}

void ThemeApplier::apply()
{
    Brightness wanted = _systemDark ? Brightness::dark : Brightness::light;
    if (_settings.mode() == ThemeMode::light)
        wanted = Brightness::light;
    else if (_settings.mode() == ThemeMode::dark)
        wanted = Brightness::dark;
    if (_applied && wanted == _current)
        return; // the tape style or the "Start here" flag changed
    const AppTheme &theme = wanted == Brightness::light ? AppTheme::light() : AppTheme::dark();
    // QApplication takes ownership of the style, which does not depend on the brightness, so one
    // instance serves later switches.
    if (!_applied) {
        QApplication::setStyle(new DesktopStyle);
    }
    QApplication::setPalette(theme.palette());
    _app.setStyleSheet(theme.styleSheet());
    _current = wanted;
    _applied = true;
}
