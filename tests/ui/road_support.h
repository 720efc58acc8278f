#pragma once
// Helpers of the road tests, which drive the running program by clicks and typed keys.

#include "common/loopback_http_server.h"
#include "common/test_support.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "features/weather/weather_service.h"
#include "platform/position_source.h"
#include "sensors/location_lookup.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace road {

// The first visible `T` under `root`.
template<class T>
T *shown(QWidget *root)
{
    for (T *w : root->findChildren<T *>())
        if (w->isVisible())
            return w;
    return nullptr;
}

inline void mouse(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A left click at `at` (the middle by default).
inline void click(QWidget *target, QPointF at = {-1, -1})
{
    if (!target) {
        ADD_FAILURE() << "nothing to click";
        return;
    }
    if (at.x() < 0)
        at = QRectF(target->rect()).center();
    mouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
    QApplication::processEvents();
}

// Replaces the text of `target` key by key.
inline void typeInto(QLineEdit *target, const QString &text)
{
    if (!target) {
        ADD_FAILURE() << "nothing to type into";
        return;
    }
    target->setFocus();
    target->selectAll();
    pressKey(target, Qt::Key_Backspace);
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
    QApplication::processEvents();
}

// The hub's visible tile called `title`.
inline ToolTile *tileOf(QWidget *window, const QString &title)
{
    for (ToolTile *tile : window->findChildren<ToolTile *>())
        if (tile->title() == title && tile->isVisible())
            return tile;
    return nullptr;
}

// The weather and the place fields of the program answered by a loopback server located
// by address, with the device position refused; the built-in services come back when
// it goes. The server always answers, so the requests wait as long as a hung test
// would: a busy machine delays an answer, it never turns it into a time-out.
class LoopbackWeather
{
public:
    explicit LoopbackWeather(const QByteArray &forecast)
    {
        _server.route(QStringLiteral("/json/"), R"({"latitude":47.6,"longitude":-122.3})");
        _server.route(QStringLiteral("/v1/forecast"), forecast);
        _positions.setMode(FakePositionSource::Mode::deniedForever);
        WeatherServices weather;
        weather.forecastUrl = weather.geocoderUrl = weather.ipLocationUrl = _server.baseUrl();
        weather.forecastTimeoutMs = weather.geocoderTimeoutMs = weather.ipTimeoutMs = weather.positionTimeoutMs =
            waitLimitMs;
        weather.positions = &_positions;
        WeatherService::setServices(weather);
        LocationServices places;
        places.geocoderUrl = places.postcodeUrl = places.ipLocationUrl = _server.baseUrl();
        places.reverseTimeoutMs = places.searchTimeoutMs = places.postcodeTimeoutMs = places.ipTimeoutMs =
            places.positionTimeoutMs = waitLimitMs;
        places.positions = &_positions;
        LocationLookup::shared().setServices(places);
    }
    ~LoopbackWeather()
    {
        LocationLookup::shared().setServices(LocationServices::fromBuild());
        WeatherService::setServices(WeatherServices::fromBuild());
    }
    LoopbackWeather(const LoopbackWeather &) = delete;
    LoopbackWeather &operator=(const LoopbackWeather &) = delete;

private:
    LoopbackHttpServer _server;
    FakePositionSource _positions;
};

} // namespace road
