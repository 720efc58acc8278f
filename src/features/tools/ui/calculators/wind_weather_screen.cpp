/*
 * Shows the weather for a place and turns it into shooting advice. refresh() runs locate and then
 * fetch; their callbacks write the result into the members and call rebuild(), which draws the
 * content column again from those members. A request number shared with the callbacks ties an
 * answer to the refresh that asked for it. The constructor must make both buttons, the place field
 * and the content column before its first refresh(), because refresh() and rebuild() use them all.
 */
#include "features/tools/ui/calculators/wind_weather_screen.h"

#include "data/input_memory.h"
#include "features/tools/calculators/calc_text.h"
#include "features/tools/calculators/weather_advice.h"
#include "features/tools/ui/common/tool_page.h"
#include "features/tools/ui/tool_parts.h"
#include "help/ui/controls/help_controls.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/location_field.h"
#include "widgets/progress_ring.h"
#include "widgets/run_state.h"
#include "widgets/typed_input.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString placeKey = QStringLiteral("wind.place");

// Returns a row without a parent; the layout the caller adds it to gives it one. The name takes
// all the spare width, which pushes the values of stacked rows to the same right edge.
QWidget *conditionRow(const QString &icon, const QString &name, const QString &value)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("condition"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(new StockIconBox(icon, 18, QGuiApplication::palette().color(QPalette::PlaceholderText)));
    QLabel *label = tool_parts::text(name, true, true);
    label->setObjectName(QStringLiteral("conditionName"));
    layout->addWidget(label, 1);
    QLabel *v = tool_parts::text(value);
    v->setObjectName(QStringLiteral("conditionValue"));
    tool_parts::styleText(v, QFont::DemiBold);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(v);
    return row;
}

} // namespace

WindWeatherSource WindWeatherSource::service()
{
    // The service takes its arguments in another order, with the place last and the coordinates
    // first, so these two adapters rearrange them to fit the struct. `done` is moved on because
    // each adapter hands it over once.
    return {[](const QObject *caller, const QString &place, WeatherService::LocationHandler done) {
                WeatherService::locateDetailed(caller, std::move(done), place);
            },
            [](const QObject *caller, double lat, double lon, WeatherService::SnapshotHandler done) {
                WeatherService::fetch(lat, lon, caller, std::move(done));
            }};
}

WindWeatherScreen::WindWeatherScreen(WindWeatherSource source, LocationLookup *lookup, QWidget *parent)
    : QWidget(parent), _source(std::move(source))
{
    _refresh = new QToolButton;
    _refresh->setObjectName(QStringLiteral("refresh"));
    _refresh->setIcon(stockIcon(QStringLiteral("refresh")));
    _refresh->setIconSize(QSize(24, 24));
    _refresh->setAutoRaise(true);
    _refresh->setToolTip(QStringLiteral("Refresh"));
    // The button shows an icon and no text, so this name is what a screen reader can announce.
    _refresh->setAccessibleName(QStringLiteral("Refresh"));
    // Refresh and Go stay themselves while the weather loads: they keep the keys and
    // ignore presses meanwhile.
    connect(new RunState(_refresh, nullptr, RunState::Ring::primary), &RunState::run, this, &WindWeatherScreen::refresh);
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(_refresh);

    BrandAppBar::Options bar =
        ToolPage::barOptions(QStringLiteral("Wind & weather"), QStringLiteral("air"), ToolPage::BarHelp::tutorial);
    bar.actions = {actions};
    const tool_parts::PageFrame page = tool_parts::makePage(this, bar);
    page.column->addWidget(new TutorialCard(QStringLiteral("Wind & weather")));

    LocationField::Options placeOptions;
    // The remembered text also decides autoLocate: it is switched on only when nothing was kept,
    // so a place typed on an earlier visit is not replaced by a lookup.
    placeOptions.text = InputMemory::instance().initialText(placeKey);
    placeOptions.autoLocate = placeOptions.text.isEmpty();
    // The picked text is ignored here because refresh() reads the field itself, so the field must
    // already hold the new place when this runs.
    placeOptions.onPicked = [this](const QString &) { refresh(); };
    _place = new LocationField(placeOptions, nullptr, lookup);
    _place->setObjectName(QStringLiteral("place"));
    markInputKept(_place);
    // Each edit is stored as it is typed, before any lookup, so a place that cannot be found is
    // remembered too. The connection is made after the field is built, so text set during its
    // construction is not written back.
    connect(_place->editor(), &QLineEdit::textChanged, this,
            [](const QString &text) { InputMemory::instance().set(placeKey, text); });
    _go = new QPushButton(QStringLiteral("Go"));
    _go->setObjectName(QStringLiteral("go"));
    connect(new RunState(_go), &RunState::run, this, &WindWeatherScreen::refresh);
    auto *placeRow = new QHBoxLayout;
    placeRow->addWidget(_place, 1);
    placeRow->addWidget(_go, 0, Qt::AlignTop);
    page.column->addLayout(placeRow);

    // rebuild() empties this inner column and nothing else. The tutorial card and the place row
    // sit outside it, so the typed text and the cursor survive a refresh.
    auto *content = new QWidget;
    _content = new QVBoxLayout(content);
    _content->setContentsMargins(0, 0, 0, 0);
    _content->setSpacing(10);
    page.column->addWidget(content);
    page.column->addStretch(1);
    // The first load needs no press. If the place field is empty, locate gets an empty text.
    refresh();
}

void WindWeatherScreen::refresh()
{
    // Each refresh takes a number; an answer that is no longer the newest changes nothing,
    // so a slow answer for an earlier place cannot overwrite a newer one.
    const int request = ++_request;
    // The old error is dropped but _weather stays, so a repeat refresh keeps the last weather on
    // the page under "Updating…" instead of blanking it.
    _loading = true;
    _error.reset();
    rebuild();
    // The page can be deleted before an answer arrives. The pointer then reads as null, which is
    // why the callbacks test it before they touch _request.
    QPointer<WindWeatherScreen> self(this);
    _source.locate(this, _place->text().trimmed(), [self, request](std::optional<WeatherService::Location> where) {
        // If refresh 1 is still waiting when refresh 2 starts, answer 1 compares 1 with 2 and
        // returns. It leaves _loading set, because refresh 2 is still running and will clear it.
        if (!self || request != self->_request)
            return;
        if (!where) {
            // A failed lookup leaves _weather and _approximate alone, so weather from an earlier
            // refresh is drawn below the error.
            self->_loading = false;
            self->_error = weather_advice::noLocation;
            self->rebuild();
            return;
        }
        // Carried along to the fetch callback rather than stored now, so the flag and the weather
        // it describes change together.
        const bool approximate = where->approximate;
        self->_source.fetch(self, where->lat, where->lon,
                            [self, request, approximate](std::optional<WeatherSnapshot> weather) {
                                if (!self || request != self->_request)
                                    return;
                                self->_loading = false;
                                // An empty answer is stored as well: unlike a failed lookup, a
                                // failed fetch takes the earlier weather off the page.
                                self->_weather = weather;
                                self->_approximate = approximate;
                                if (!weather)
                                    self->_error = weather_advice::noWeather;
                                self->rebuild();
                            });
    });
}

// Draws the current state from the top: error, progress, then weather with its advice. On a first
// load only the progress row appears; if that load fails, only the error does.
void WindWeatherScreen::rebuild()
{
    RunState::of(_refresh)->setRunning(_loading);
    RunState::of(_go)->setRunning(_loading);
    // No member points at a widget inside this column, so it can be emptied without leaving a
    // stale pointer behind.
    tool_parts::clear(_content);
    if (_error) {
        QLabel *error = tool_parts::errorText(*_error);
        error->setObjectName(QStringLiteral("error"));
        _content->addWidget(error);
    }
    if (_loading) {
        auto *row = new QHBoxLayout;
        row->addWidget(new ProgressRing(nullptr, 18));
        // The long explanation is for a load with nothing to show yet; once there is weather
        // below, one word is enough.
        row->addWidget(tool_parts::text(_weather ? QStringLiteral("Updating…")
                                                 : QStringLiteral("Finding your location and the weather… this can "
                                                                  "take up to half a minute on a slow connection.")),
                       1);
        _content->addLayout(row);
    }
    if (!_weather)
        return;
    // Held back during a load, since the flag still belongs to the previous answer and the next
    // one may be exact.
    if (_approximate && !_loading)
        _content->addWidget(tool_parts::text(
            QStringLiteral("Location is approximate (worked out from your internet connection), so this may be a "
                           "nearby town. Allow location access, or type a place above, for conditions where you are "
                           "shooting."),
            true, true));
    _content->addWidget(weatherCard());
    _content->addWidget(new SectionHeader(QStringLiteral("What it means for the shot")));
    _content->addWidget(adviceCard());
}

// Needs _weather to hold a value, as it is dereferenced unchecked; rebuild() returns before this
// call when it is empty.
QWidget *WindWeatherScreen::weatherCard() const
{
    const WeatherSnapshot &w = *_weather;
    QFrame *card = tool_parts::card();
    card->setObjectName(QStringLiteral("weather"));
    // The cast is unchecked and relies on tool_parts::card() giving its frame a QVBoxLayout. A
    // different layout there would make this undefined behaviour.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    auto *head = new QHBoxLayout;
    QLabel *description = tool_parts::text(w.description());
    tool_parts::styleText(description, QFont::DemiBold, 1.15);
    head->addWidget(description, 1);
    QLabel *temperature = tool_parts::text(weather_advice::temperatureLine(w.tempF));
    temperature->setObjectName(QStringLiteral("temperature"));
    tool_parts::styleText(temperature, QFont::DemiBold, 1.15);
    head->addWidget(temperature);
    column->addLayout(head);
    // All three values go in through one arg() call, so a percent sign inside a value cannot be
    // taken for a place marker. The capture time is turned into local time before it is formatted.
    column->addWidget(tool_parts::text(QStringLiteral("Feels like %1°F · %2% humidity · updated %3")
                                           .arg(calc::whole(w.feelsLikeF), calc::whole(w.humidity),
                                                calc::usEnglish().toString(w.capturedAt.toLocalTime().time(),
                                                                           QLocale::ShortFormat)),
                                       true, true));
    column->addWidget(tool_parts::divider());
    column->addWidget(conditionRow(QStringLiteral("air"), QStringLiteral("Wind"), weather_advice::windRow(w)));
    column->addWidget(conditionRow(QStringLiteral("speed"), QStringLiteral("Pressure"),
                                   calc::whole(w.pressureHpa) + QStringLiteral(" hPa")));
    column->addWidget(conditionRow(QStringLiteral("cloud"), QStringLiteral("Cloud cover"),
                                   calc::whole(w.cloudPct) + QLatin1Char('%')));
    // The row is left out when the text is empty, so the card has three or four condition rows.
    const QString precipitation = weather_advice::precipitationRow(w.precipIn);
    if (!precipitation.isEmpty())
        column->addWidget(conditionRow(QStringLiteral("water_drop"), QStringLiteral("Precipitation"), precipitation));
    return card;
}

// Has the same precondition as weatherCard(). The wind sentence depends on both the steady speed
// and the gusts, the second on temperature alone, and the closing note is fixed.
QWidget *WindWeatherScreen::adviceCard() const
{
    QFrame *card = tool_parts::card();
    card->setObjectName(QStringLiteral("advice"));
    QLabel *wind = tool_parts::text(weather_advice::wind(_weather->windMph, _weather->gustMph));
    wind->setObjectName(QStringLiteral("windAdvice"));
    card->layout()->addWidget(wind);
    QLabel *temperature = tool_parts::text(weather_advice::temperature(_weather->tempF));
    temperature->setObjectName(QStringLiteral("temperatureAdvice"));
    card->layout()->addWidget(temperature);
    card->layout()->addWidget(tool_parts::text(
        QStringLiteral("For an actual wind-hold number in your sight marks, use the Sight tape in Tools -- it knows "
                       "your real arrow speed and can add wind holds for the distances you shoot."),
        true, true));
    return card;
}
