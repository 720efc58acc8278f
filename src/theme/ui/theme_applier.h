#pragma once

#include "theme/app_theme.h"

#include <QObject>

class QApplication;
class ThemeSettings;

// Applies the theme of the chosen mode to the whole application (Fusion style,
// palette and style sheet) and again, at once, whenever the mode changes. The
// "system" mode follows whether the desktop's own palette was dark at start.
class ThemeApplier : public QObject
{
    Q_OBJECT
public:
    ThemeApplier(QApplication &app, ThemeSettings &settings, QObject *parent = nullptr);

    Brightness current() const { return _current; }
    void apply();

private:
    QApplication &_app;
    ThemeSettings &_settings;
    bool _systemDark;
    Brightness _current = Brightness::light;
    bool _applied = false;
};
