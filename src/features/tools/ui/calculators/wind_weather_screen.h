#pragma once

#include "data/models/weather_snapshot.h"
#include "features/weather/weather_service.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class LocationField;
class LocationLookup;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// Where the wind page's place and weather come from: the weather service, or a
// scripted stand-in in tests.
struct WindWeatherSource
{
    std::function<void(const QObject *caller, const QString &place, WeatherService::LocationHandler done)> locate;
    std::function<void(const QObject *caller, double lat, double lon, WeatherService::SnapshotHandler done)> fetch;

    static WindWeatherSource service();
};

// The weather where the archer is shooting and what wind and temperature mean for
// the shot. Remembers the typed place; stores nothing else.
class WindWeatherScreen : public QWidget
{
    Q_OBJECT
public:
    explicit WindWeatherScreen(WindWeatherSource source = WindWeatherSource::service(),
                               LocationLookup *lookup = nullptr, QWidget *parent = nullptr);

    const std::optional<WeatherSnapshot> &weather() const { return _weather; }
    bool loading() const { return _loading; }
    const std::optional<QString> &error() const { return _error; }
    bool approximate() const { return _approximate; }
    LocationField *placeField() const { return _place; }
    QPushButton *goButton() const { return _go; }

    // Locates the place and fetches its weather; only the newest refresh fills the page.
    void refresh();

private:
    void rebuild();
    QWidget *weatherCard() const;
    QWidget *adviceCard() const;

    WindWeatherSource _source;
    LocationField *_place;
    QPushButton *_go;
    QToolButton *_refresh;
    QVBoxLayout *_content;
    std::optional<WeatherSnapshot> _weather;
    bool _loading = false;
    std::optional<QString> _error;
    bool _approximate = false;
    int _request = 0;
};
