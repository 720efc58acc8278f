/*
 * Shows a recording's envelope chart in a dialog of its own, with a sensitivity slider and a scope
 * range, all drawn from one ChronoFullscreenState. A user's change goes into that state first;
 * refresh() then writes the state back into the controls and the chart, so they hold no settings
 * of their own. The _refreshing flag keeps this writing back from being taken for another user
 * change.
 */
#include "features/chrono/ui/chrono_fullscreen_screen.h"

#include "features/chrono/ui/envelope_chart.h"
#include "theme/ui/style_properties.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/range_slider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The steps span the whole recording, whatever its length: in a 4 s recording one step is 0.004 s
// and position 250 stands for 1 s.
constexpr int scopeSteps = 1000;
}

ChronoFullscreenScreen::ChronoFullscreenScreen(ChronoFullscreenState state, QWidget *parent)
    : QDialog(parent), _state(std::move(state))
{
    setObjectName(QStringLiteral("chronoFullscreen"));
    setWindowTitle(QStringLiteral("Recording"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    auto *top = new QHBoxLayout;
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeFullscreen"));
    close->setIcon(stockIcon(QStringLiteral("close")));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    top->addWidget(close);
    top->addSpacing(8);
    auto *legend = new QLabel(
        QStringLiteral("Green = release · amber = impact · red = threshold · dimmed edges are out of scope"));
    setStyleRole(legend, "muted");
    top->addWidget(legend, 1);
    col->addLayout(top);
    // Starts with the envelope alone; refresh() at the end of the constructor supplies the reading
    // and the trim.
    _chart = new EnvelopeChart(_state.envelope(), nullptr, std::nullopt, std::nullopt, 0);
    _chart->setMinimumHeight(160);
    col->addWidget(_chart, 1);

    auto *sens = new QHBoxLayout;
    sens->addWidget(new QLabel(QStringLiteral("Sensitivity")));
    _sensitivity = new QSlider(Qt::Horizontal);
    _sensitivity->setRange(2, 30);
    _sensitivity->setObjectName(QStringLiteral("sensitivity"));
    sens->addWidget(_sensitivity, 1);
    _sensitivityValue = new QLabel;
    _sensitivityValue->setMinimumWidth(28);
    _sensitivityValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sens->addWidget(_sensitivityValue);
    col->addLayout(sens);

    auto *scope = new QHBoxLayout;
    scope->addWidget(new QLabel(QStringLiteral("Scope")));
    _fromLabel = new QLabel;
    _range = new RangeSlider;
    _range->setObjectName(QStringLiteral("scopeRange"));
    _range->setRange(0, scopeSteps);
    _toLabel = new QLabel;
    scope->addWidget(_fromLabel);
    scope->addWidget(_range, 1);
    scope->addWidget(_toLabel);
    _reset = new QPushButton(QStringLiteral("Reset"));
    setButtonVariant(_reset, "text");
    scope->addWidget(_reset);
    col->addLayout(scope);

    connect(_sensitivity, &QSlider::valueChanged, this, [this](int v) {
        // setValue() in refresh() emits valueChanged as well. Without this check the rounded
        // slider position would go back into the state as if the user had moved it.
        if (_refreshing)
            return;
        _state.moveSensitivity(v);
        refresh();
    });
    connect(_range, &RangeSlider::valuesChanged, this, [this](int a, int b) {
        if (_refreshing)
            return;
        const double d = _state.duration();
        moveScope(d * a / scopeSteps, d * b / scopeSteps);
    });
    connect(_reset, &QPushButton::clicked, this, [this] {
        _state.reset();
        refresh();
    });
    // Comes last because refresh() writes to all the controls made above.
    refresh();
}

void ChronoFullscreenScreen::moveScope(double from, double to)
{
    _state.moveScope(from, to);
    refresh();
}

void ChronoFullscreenScreen::refresh()
{
    _refreshing = true;
    const double d = _state.duration();
    // A missing trim edge means that side is not cut, so it falls back to the start or the end of
    // the recording.
    const double from = _state.trimStart().value_or(0.0), to = _state.trimEnd().value_or(d);
    _sensitivity->setValue(int(std::lround(_state.sensitivity())));
    _sensitivityValue->setText(QString::number(_state.sensitivity(), 'f', 0));
    // A recording of zero length must not be divided by, so the handles then sit at the two ends.
    // With d = 4, from = 1 gives 250 and to = 3 gives 750, the inverse of the sum in the
    // valuesChanged handler.
    _range->setValues(d > 0 ? int(std::lround(from / d * scopeSteps)) : 0,
                      d > 0 ? int(std::lround(to / d * scopeSteps)) : scopeSteps);
    _fromLabel->setText(QString::number(from, 'f', 2) + QStringLiteral("s"));
    _toLabel->setText(QString::number(to, 'f', 2) + QStringLiteral("s"));
    _reset->setEnabled(_state.resetEnabled());
    _chart->show(_state.reading() ? std::make_shared<const ChronoReading>(*_state.reading()) : nullptr,
                 _state.trimStart(), _state.trimEnd());
    _refreshing = false;
}
