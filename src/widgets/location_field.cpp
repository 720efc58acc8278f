/*
 * Runs a location text field with suggestions and a button that fills in the device's place.
 * Typing passes through _onChanged(), which waits for a pause before runSearch() asks the lookup;
 * the reply fills the list through setSuggestions(), and a click there ends in pick(). The device
 * route goes from _useMyLocation() straight to the text, and both routes report through
 * _options.onPicked. Search replies can arrive late, so they count only while the text still
 * matches their query.
 */
#include "widgets/location_field.h"

#include "widgets/form_check.h"
#include "sensors/location_lookup.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kept_widgets.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/message_bar.h"
#include "widgets/run_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool isZip(const QString &text)
{
    // Exactly five ASCII digits: "12345" matches, while "1234" and "12345-6789" do not and go to
    // the general search.
    static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
    return fiveDigits.match(text).hasMatch();
}

} // namespace

// _scheduler may refer to the scheduler made here, so the class must declare _ownScheduler first.
// A scheduler passed in must outlive the field, whose destructor may still use it.
LocationField::LocationField(Options options, QWidget *parent, LocationLookup *lookup, TimerScheduler *scheduler)
    : QWidget(parent)
    , _options(std::move(options))
    , _lookup(lookup ? *lookup : LocationLookup::shared())
    , _ownScheduler(scheduler ? nullptr : std::make_unique<QtTimerScheduler>())
    , _scheduler(scheduler ? *scheduler : *_ownScheduler)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    _label = new QLabel(_options.label + (_options.required ? QStringLiteral(" *") : QString()), this);
    column->addWidget(_label);

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    _edit = new QLineEdit(this);
    _edit->setPlaceholderText(_options.hint.value_or(QStringLiteral("Enter a location")));
    _edit->setText(_options.text);
    _edit->setAccessibleName(_options.label);
    if (_options.required)
        _edit->setAccessibleDescription(QStringLiteral("Required"));
    _edit->installEventFilter(this);
    row->addWidget(_edit, 1);

    _locateButton = new QToolButton(this);
    _locateButton->setIcon(stockIcon(QStringLiteral("my_location"), QPalette::PlaceholderText));
    _locateButton->setIconSize(QSize(20, 20));
    _locateButton->setAutoRaise(true);
    _locateButton->setToolTip(QStringLiteral("Use my location"));
    _locateButton->setAccessibleName(QStringLiteral("Use my location"));
    // It stays itself while the place is looked up: it keeps the keys, a press then
    // looks nothing up.
    connect(new RunState(_locateButton, nullptr, RunState::Ring::primary), &RunState::run, this,
            [this] { _useMyLocation(false); });
    row->addWidget(_locateButton);
    _errorIcon = new QLabel(this);
    _errorIcon->setPixmap(stockIcon(QStringLiteral("error"), rgba(themeColors(this).error)).pixmap(20, 20));
    _errorIcon->hide();
    row->addWidget(_errorIcon);
    column->addLayout(row);

    _errorLabel = new QLabel(this);
    _errorLabel->setProperty("role", "errorText");
    _errorLabel->hide();
    column->addWidget(_errorLabel);

    _helper = new QLabel(QStringLiteral("Works worldwide -- try a postal code or \"City, Region\"."), this);
    _helper->setWordWrap(true);
    _helper->setMaximumHeight(_helper->fontMetrics().lineSpacing() * 2 + 2);
    // Muted through the theme, so it follows a light/dark switch.
    _helper->setProperty("role", "muted");
    column->addWidget(_helper);

    _progress = new QProgressBar(this);
    // An empty range makes the bar show activity without an end point.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(2);
    _progress->hide();
    column->addWidget(_progress);

    _card = new QWidget(this);
    _card->setProperty("role", "card");
    _cardLayout = new QVBoxLayout(_card);
    _cardLayout->setContentsMargins(4, 4, 4, 4);
    _cardLayout->setSpacing(0);
    _card->hide();
    column->addWidget(_card);

    // textEdited fires for typing but not for setText(), so a place filled in by code starts no
    // new search.
    connect(_edit, &QLineEdit::textEdited, this, &LocationField::_onChanged);

    // Only an empty field is filled by itself, and silently: a failure then shows no message.
    if (_options.autoLocate && _edit->text().trimmed().isEmpty())
        _useMyLocation(true);
}

LocationField::~LocationField()
{
    // The waiting callback holds `this` and must not run after the field is gone.
    if (_debounce)
        _scheduler.cancel(*_debounce);
}

QString LocationField::text() const
{
    return _edit->text();
}

void LocationField::setText(const QString &text)
{
    _edit->setText(text);
}

bool LocationField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _edit && event->type() == QEvent::FocusOut && _options.required)
        validate();
    return QWidget::eventFilter(watched, event);
}

bool LocationField::validate()
{
    // An optional field passes at once and keeps any message set by showError().
    if (!_options.required)
        return true;
    showError(_edit->text().trimmed().isEmpty() ? std::optional<QString>(QStringLiteral("Required")) : std::nullopt);
    return !_error;
}

void LocationField::showError(std::optional<QString> message)
{
    _error = std::move(message);
    _errorLabel->setText(_error.value_or(QString()));
    _errorLabel->setVisible(_error.has_value());
    FormCheck::markInvalid(this, _error.has_value());
    updateSuffix();
}

void LocationField::updateSuffix()
{
    RunState::of(_locateButton)->setRunning(_locating);
    // Icon and button take turns: an error shows the icon alone, but a running lookup brings the
    // button back until it ends.
    _errorIcon->setVisible(!_locating && _error.has_value());
    _locateButton->setVisible(_locating || !_error.has_value());
}

void LocationField::setSearching(bool on)
{
    _searching = on;
    _progress->setVisible(on);
}

void LocationField::setLocating(bool on)
{
    _locating = on;
    updateSuffix();
}

void LocationField::_onChanged(const QString &text)
{
    if (_options.required)
        validate();
    // Dropped before the length check, so shortening the text to two characters also stops a
    // search that was waiting.
    if (_debounce) {
        _scheduler.cancel(*_debounce);
        _debounce.reset();
    }
    const QString query = text.trimmed();
    // "Pa" clears the list at once; "Par" is long enough to search.
    if (query.size() <= 2) {
        setSuggestions({});
        setSearching(false);
        return;
    }
    _debounce = _scheduler.schedule(debounceMs, [this, query] {
        // Cleared first, because a set _debounce means that a search is still waiting, which the
        // reply handler in runSearch() checks.
        _debounce.reset();
        runSearch(query);
    });
}

void LocationField::runSearch(const QString &query)
{
    setSearching(true);
    // Counts requests without a reply; this holds only if the lookup answers each one exactly
    // once, also on failure.
    ++_outstanding;
    auto apply = [this, query](const QStringList &places) {
        --_outstanding;
        // If "Par" was sent and the field now reads "Pari", the places for "Par" are dropped.
        if (_edit->text().trimmed() == query) {
            setSuggestions(places);
            setSearching(false);
        } else if (_outstanding == 0 && !_debounce) {
            // A dropped reply with no newer search on its way ends the progress line.
            setSearching(false);
        }
    };
    if (isZip(query)) {
        _lookup.fromZip(query, this, [apply](std::optional<QString> place) {
            apply(place ? QStringList{*place} : QStringList{});
        });
    } else {
        _lookup.search(query, this, apply);
    }
}

void LocationField::setSuggestions(const QStringList &places)
{
    _suggestions = places;
    // A suggestion picked by its own click is still delivering it.
    while (QLayoutItem *item = _cardLayout->takeAt(0)) {
        if (QWidget *suggestion = item->widget())
            retire(suggestion);
        // takeAt() hands the item over to the caller; deleting it does not delete its widget,
        // which goes through retire().
        delete item;
    }
    for (int i = 0; i < places.size(); ++i) {
        auto *button = new QPushButton(stockIcon(QStringLiteral("place"), QPalette::PlaceholderText), places.at(i), _card);
        button->setProperty("variant", "text");
        button->setFlat(true);
        button->setIconSize(QSize(18, 18));
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 8px;"));
        // The button knows only its index, so _suggestions and the buttons must be replaced
        // together.
        connect(button, &QPushButton::clicked, this, [this, i] { pick(i); });
        _cardLayout->addWidget(button);
    }
    _card->setVisible(!places.isEmpty());
}

void LocationField::pick(int index)
{
    if (index < 0 || index >= _suggestions.size())
        return;
    // A copy, since setSuggestions({}) below empties the list while onPicked still needs the
    // place.
    const QString place = _suggestions.at(index);
    _edit->setText(place);
    // The keys on the suggestion go back to the field as the list goes.
    const QWidget *focus = _card->focusWidget();
    // focusWidget() may name a child that had the focus earlier, so hasFocus() checks that it has
    // it now.
    if (focus && focus->hasFocus())
        _edit->setFocus(Qt::OtherFocusReason);
    setSuggestions({});
    if (_options.required)
        validate();
    // Last, so that the callback finds the new text in place, the list empty and the error
    // settled.
    if (_options.onPicked)
        _options.onPicked(place);
}

void LocationField::_useMyLocation(bool silent)
{
    setLocating(true);
    _lookup.fromDevice(this, [this, silent](std::optional<QString> place) {
        if (place) {
            // Text typed while a silent lookup ran wins over the place found; a lookup started by
            // the button replaces the text.
            if (!(silent && !_edit->text().trimmed().isEmpty())) {
                _edit->setText(*place);
                if (_options.required && _error)
                    validate();
                if (_options.onPicked)
                    _options.onPicked(*place);
            }
        } else if (!silent) {
            showMessageBar(this, QString::fromUtf8(failureMessage), messageMs);
        }
        // Reached on success and failure alike, since otherwise the button would stay in its
        // running state.
        setLocating(false);
    });
}
