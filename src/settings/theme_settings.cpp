/*
 * Keeps the display preferences in memory and in the settings table. load reads them and settles a
 * theme mode if none is stored; the setters write to the table, then update the memory and notify.
 */
#include "settings/theme_settings.h"

#include "data/app_database.h"

namespace {

const QString modeKey = QStringLiteral("theme_mode");
const QString tapeStyleKey = QStringLiteral("tape_style");
const QString startHereKey = QStringLiteral("start_here_hidden");

ThemeMode modeFromName(const QString &name)
{
    if (name == QLatin1String("light"))
        return ThemeMode::light;
    if (name == QLatin1String("dark"))
        return ThemeMode::dark;
    // An unknown name counts as system, so a damaged setting cannot stop loading.
    return ThemeMode::system;
}

} // namespace

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    // Also covers a value outside the enum, so the stored text is one that modeFromName
    // understands.
    return QStringLiteral("system");
}

ThemeSettings::ThemeSettings(AppDatabase &database, QObject *parent) : QObject(parent), _database(database) {}

void ThemeSettings::load()
{
    std::optional<QString> mode = _database.getSetting(modeKey);
    if (!mode) {
        // A new installation (no archer yet, deleted ones included) starts dark.
        const qint64 archers = _database.db().scalar(QStringLiteral("SELECT COUNT(*) FROM archers")).toLongLong();
        mode = archers == 0 ? QStringLiteral("dark") : QStringLiteral("system");
        // Stored at once so that the choice is made only once: a start with 0 archers stays dark
        // after the first archer is added.
        _database.setSetting(modeKey, *mode);
    }
    _mode = modeFromName(*mode);
    _tapeStyle = TapeStyle::fromJson(_database.getSetting(tapeStyleKey));
    _startHereHidden = _database.getSetting(startHereKey) == QStringLiteral("1");
    emit changed();
}

void ThemeSettings::setMode(ThemeMode mode)
{
    _database.setSetting(modeKey, themeModeName(mode)); // a failure leaves everything as it was
    _mode = mode;
    emit changed();
}

void ThemeSettings::setTapeStyle(const TapeStyle &style)
{
    _database.setSetting(tapeStyleKey, style.toJson());
    _tapeStyle = style;
    emit changed();
}

void ThemeSettings::setStartHereHidden()
{
    // Must be exactly "1", the text load compares with.
    _database.setSetting(startHereKey, QStringLiteral("1"));
    _startHereHidden = true;
    emit changed();
}
