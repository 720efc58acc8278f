#pragma once

#include "ballistics/tape_style.h"

#include <QObject>

class AppDatabase;

enum class ThemeMode { system, light, dark };

QString themeModeName(ThemeMode mode);

// The change-notifying store of the display preferences in the `settings` table:
// the theme mode, the sight tape's style and whether the tools list's "Start here"
// card is hidden. Every setter writes first and then notifies; a failed write throws and changes nothing.
class ThemeSettings : public QObject
{
    Q_OBJECT
public:
    explicit ThemeSettings(AppDatabase &database, QObject *parent = nullptr);

    ThemeMode mode() const { return _mode; }
    const TapeStyle &tapeStyle() const { return _tapeStyle; }
    bool startHereHidden() const { return _startHereHidden; }

    // Reads the three settings; a first start without archers begins dark. Notifies once.
    void load();
    void setMode(ThemeMode mode);
    void setTapeStyle(const TapeStyle &style);
    // Hides the "Start here" card for good.
    void setStartHereHidden();

signals:
    void changed();

private:
    AppDatabase &_database;
    ThemeMode _mode = ThemeMode::system;
    TapeStyle _tapeStyle;
    bool _startHereHidden = false;
};
