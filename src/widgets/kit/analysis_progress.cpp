/*
 * Draws and times a waiting view: an arrow animation, a message, a remark picked by the whole
 * seconds waited, and an optional stop button. Two clocks run apart: the waiting time adds up over
 * all showings, while the flight clock is cleared on each hide and picks the frame. Show and hide
 * events start and stop both, a timer wakes for the next remark, and the frame pacer repaints the
 * canvas until the arrow rests. An overlay lays a compact form of the view over a page.
 */
#include "widgets/kit/analysis_progress.h"

#include "platform/accessibility_settings.h"
#include "widgets/kit/kit_colors.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <limits>

namespace {

// The cubic Bézier ease-in with control points (0.42, 0) and (1, 1), solved for x.
double easeIn(double x)
{
    auto bezier = [](double a, double b, double s) { return 3 * a * s * (1 - s) * (1 - s) + 3 * b * s * s * (1 - s) + s * s * s; };
    double lo = 0, hi = 1, s = x;
    // x grows with s along the curve, so each halving keeps the solution between lo and hi; 40 of
    // them leave a gap of about 1e-12.
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (bezier(0.42, 1, s) < x)
            lo = s;
        else
            hi = s;
    }
    // With control heights 0 and 1 this is 3s² - 2s³. At s = 0.5 the curve is at x = 0.6575 but
    // only y = 0.5, so the output lags behind the input.
    return bezier(0, 1, s);
}

class ArrowTargetCanvas : public QWidget
{
public:
    ArrowTargetCanvas(QSize size, std::function<double()> frame, QWidget *parent)
        : QWidget(parent), _frame(std::move(frame))
    {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &colors = themeColors(this);
        QPainter painter(this);
        paintArrowTarget(painter, size(), _frame(),
                         {rgba(colors.onSurface), rgba(colors.primary), rgba(colors.outlineVariant)});
    }

private:
    std::function<double()> _frame;
};

} // namespace

// Splits the cycle in three: the arrow flies until t = 0.55, sticks while a ripple spreads until
// 0.8, then fades out towards 1. Pen widths follow the height but have lower limits, so lines stay
// visible on the compact canvas.
void paintArrowTarget(QPainter &painter, const QSizeF &size, double t, const ArrowTargetColors &colors)
{
    const double w = size.width();
    const double h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double R = 0.42 * h;
    // Keeps the outer ring 4 px from the right edge: on a 240 x 96 canvas R is 40.32 and the
    // centre lies at x = 195.68.
    const QPointF C(w - R - 4, h / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.ring, std::max(0.025 * h, 1.5)));
    for (double r : {R / 3, 2 * R / 3, R})
        painter.drawEllipse(C, r, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.accent);
    painter.drawEllipse(C, 0.55 * R / 3, 0.55 * R / 3);

    if (t >= 0.55 && t < 0.8) {
        // f runs from 0 to 1 over the ripple's span. The ring grows from 0.3 R to 1.2 R while its
        // alpha and width fall towards 0, so it ends without a jump.
        const double f = (t - 0.55) / 0.25;
        QColor ripple = colors.accent;
        ripple.setAlphaF(0.55 * (1 - f));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ripple, std::max(0.04 * h, 2.0) * (1 - f)));
        const double r = (0.3 + 0.9 * f) * R;
        painter.drawEllipse(C, r, r);
    }

    const double X = C.x() - 0.1 * R;
    double x = X;
    double lift = 0;
    double opacity = 1;
    if (t < 0.55) {
        // The tip starts 44 px from the left and ends at X. The eased p also drives the arc, which
        // is 0 at both ends and highest, 0.16 h, at p = 0.5; so the arrow lands level with the
        // centre.
        const double p = easeIn(t / 0.55);
        x = 44 + (X - 44) * p;
        lift = std::sin(p * M_PI) * 0.16 * h;
    } else if (t > 0.8) {
        // At t = 0.9 half of the fade has passed and the opacity is 0.5. The target was drawn
        // before and keeps its full strength.
        opacity = std::max(0.0, 1 - (t - 0.8) / 0.2);
    }
    const double y = h / 2 - lift;
    const double L = std::min(0.26 * w, 64.0);
    painter.setOpacity(opacity);
    painter.setPen(QPen(colors.ink, std::max(0.04 * h, 2.0), Qt::SolidLine, Qt::RoundCap));
    // The shaft stops 5 px short of the tip so that its round cap does not reach past the point of
    // the head.
    painter.drawLine(QPointF(x - L, y), QPointF(x - 5, y));
    QPainterPath head;
    head.moveTo(x, y);
    head.lineTo(x - 9, y - 4.5);
    head.lineTo(x - 9, y + 4.5);
    head.closeSubpath();
    painter.fillPath(head, colors.ink);
    painter.setPen(QPen(colors.accent, std::max(0.035 * h, 2.0), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const double bx = x - L + 4 + 6 * i;
        painter.drawLine(QPointF(bx, y), QPointF(bx - 7, y - 7));
        painter.drawLine(QPointF(bx, y), QPointF(bx - 7, y + 7));
    }
    painter.restore();
}

// _options is declared before the other members, so the seed and the timers are read from it after
// the move. The seed is fixed here and serves every remark of this view.
AnalysisProgress::AnalysisProgress(Options options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
    , _seed(_options.seed.value_or(QRandomGenerator::global()->bounded(1048576u)))
    , _timers(_options.time.timers)
{
    // _timers points at the given scheduler or at one owned here; the stage timer is set and
    // cancelled through it alone.
    if (!_timers) {
        _ownTimers = std::make_unique<QtTimerScheduler>();
        _timers = _ownTimers.get();
    }
    _remarks = WaitingRemarks{_options.firstAsideSeconds, _options.secondAsideSeconds, _options.thirdAsideSeconds,
                              _options.poseLines};
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetMinimumSize);
    const QSize canvas = _options.compact ? QSize(120, 44) : QSize(240, 96);
    // The canvas holds no progress of its own: it asks frame() at each paint, so an update() is
    // enough to show the current state.
    _canvas = new ArrowTargetCanvas(canvas, [this] { return frame(); }, this);
    column->addWidget(_canvas, 0, Qt::AlignHCenter);
    column->addSpacing(_options.compact ? 4 : 8);

    const ColorScheme &colors = themeColors(this);
    QPalette textPalette = palette();
    textPalette.setColor(QPalette::WindowText, rgba(colors.onSurfaceVariant));
    _message = new QLabel(_options.message, this);
    _message->setAlignment(Qt::AlignHCenter);
    _message->setWordWrap(true);
    _message->setPalette(textPalette);
    QFont messageFont = _message->font();
    messageFont.setPixelSize(_options.compact ? 12 : 14);
    _message->setFont(messageFont);
    column->addWidget(_message);

    _aside = new QLabel(this);
    _aside->setObjectName(QStringLiteral("analysis-progress-aside"));
    _aside->setAlignment(Qt::AlignHCenter);
    _aside->setWordWrap(true);
    _aside->setPalette(textPalette);
    QFont asideFont = messageFont;
    asideFont.setPixelSize(12);
    asideFont.setItalic(true);
    _aside->setFont(asideFont);
    _aside->setContentsMargins(0, 4, 0, 0);
    _aside->hide();
    column->addWidget(_aside);

    // Without a callback there is no button, and stopButton() returns null.
    if (_options.onStop) {
        column->addSpacing(4);
        _stop = new QPushButton(_options.stopLabel, this);
        _stop->setObjectName(QStringLiteral("analysis-progress-cancel"));
        _stop->setProperty("variant", "text");
        connect(_stop, &QPushButton::clicked, this, [this] { _options.onStop(); });
        column->addWidget(_stop, 0, Qt::AlignHCenter);
    }

    _frames = new FramePacer(_canvas, [this] {
        _canvas->update();
        // The repaint asked for just above still happens after the pacer stops, and by then
        // frame() gives the still frame.
        if (resting())
            _frames->setMoving(false);
    }, _options.time.timers);
    connect(&AccessibilitySettings::instance(), &AccessibilitySettings::changed, this, &AnalysisProgress::applyMotion);
    refresh();
}

AnalysisProgress::~AnalysisProgress()
{
    // The scheduled callback captures this, and a scheduler from the options may outlive the view.
    if (_stageTimer)
        _timers->cancel(*_stageTimer);
}

qint64 AnalysisProgress::nowMs() const
{
    return _options.time.clockOrSystem().nowMs();
}

qint64 AnalysisProgress::shownMs() const
{
    return _shownBeforeMs + (_shownSince ? nowMs() - *_shownSince : 0);
}

qint64 AnalysisProgress::seconds() const
{
    // Both sources add up: 12 700 ms shown and 2 ticks make 14 seconds. With ownTicks off only
    // tick() counts.
    return _ticked + (_options.ownTicks ? shownMs() / 1000 : 0);
}

void AnalysisProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A further show event without a hide between them keeps the first start, so no time is lost.
    if (_options.ownTicks && !_shownSince) {
        _shownSince = nowMs();
        awaitNextStage();
    }
    applyMotion();
}

void AnalysisProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (_shownSince) {
        // Must come before the reset: shownMs() counts the current showing only while its start is
        // set.
        _shownBeforeMs = shownMs();
        _shownSince.reset();
    }
    if (_stageTimer) {
        _timers->cancel(*_stageTimer);
        _stageTimer.reset();
    }
    // Shown again, the arrow flies anew.
    _flightsSince.reset();
    _frames->setMoving(false);
}

// Replaces any pending timer with one for the nearest stage still ahead. Without a running
// showing, which includes ownTicks being off, or with all stages passed, none is set.
void AnalysisProgress::awaitNextStage()
{
    if (_stageTimer) {
        _timers->cancel(*_stageTimer);
        _stageTimer.reset();
    }
    if (!_shownSince)
        return;
    const qint64 waited = seconds();
    std::optional<qint64> next;
    for (const int stage : {_remarks.firstSeconds, _remarks.secondSeconds, _remarks.thirdSeconds}) {
        // Takes the smallest stage above the time waited, so the stages need not be in ascending
        // order.
        if (stage > waited && (!next || stage < *next))
            next = stage;
    }
    if (!next)
        return;
    // The moment seconds() reaches the next stage; a wait beyond a timer's range wakes
    // early and sets the timer again.
    const qint64 dueMs = (*next - _ticked) * 1000 - shownMs();
    // With stages at 10, 30 and 60, 2 ticks and 12 500 ms shown, 14 seconds have passed; the next
    // stage is 30 and the wait is (30 - 2) * 1000 - 12500 = 15500 ms.
    _stageTimer = _timers->schedule(int(std::clamp<qint64>(dueMs, 0, std::numeric_limits<int>::max())), [this] {
        // This timer has fired, so its id is dropped before awaitNextStage() could cancel it.
        _stageTimer.reset();
        refresh();
        awaitNextStage();
    });
}

void AnalysisProgress::applyMotion()
{
    const bool still = AccessibilitySettings::instance().reducedMotion() || !isVisible();
    // The start is set once per showing; turning reduced motion on and off again does not restart
    // the flights.
    if (!still && !_flightsSince)
        _flightsSince = nowMs();
    _frames->setMoving(!still && !resting());
    _canvas->update();
}

bool AnalysisProgress::resting() const
{
    // The last flight ends at the still frame instead of a full cycle, so the arrow stops there
    // without a jump: 2 flights rest after about (1 + 0.62) * 2200 = 3564 ms. With flights at 0 it
    // never rests.
    return _options.flights > 0 && _flightsSince
           && nowMs() - *_flightsSince >= qint64((_options.flights - 1 + stillFrame) * cycleMs);
}

bool AnalysisProgress::animating() const
{
    return _frames->isMoving();
}

double AnalysisProgress::frame() const
{
    if (AccessibilitySettings::instance().reducedMotion() || resting())
        return stillFrame;
    if (!_flightsSince)
        return 0.0;
    // 5000 ms into the run is 600 ms into the third cycle, a progress of about 0.27. The lower
    // limit keeps a clock set back from giving a negative frame.
    return double(std::max<qint64>(0, nowMs() - *_flightsSince) % cycleMs) / cycleMs;
}

void AnalysisProgress::tick()
{
    ++_ticked;
    refresh();
}

std::optional<QString> AnalysisProgress::remark() const
{
    return _remarks.remarkAt(seconds(), _seed);
}

QString AnalysisProgress::liveLabel() const
{
    const std::optional<QString> aside = remark();
    return aside ? _options.message + QLatin1Char(' ') + *aside : _options.message;
}

void AnalysisProgress::refresh()
{
    const std::optional<QString> aside = remark();
    // Compared before the label is set, so that refreshes which leave the remark as it was, such
    // as most ticks, send no accessibility event.
    const bool changed = _aside->text() != aside.value_or(QString());
    _aside->setText(aside.value_or(QString()));
    _aside->setVisible(aside.has_value());
    setAccessibleName(liveLabel());
    if (changed && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Only the child goes into the layout; the busy layer is placed by hand so that it can cover the
// child.
AnalysisOverlay::AnalysisOverlay(QWidget *child, const QString &message, QWidget *parent)
    : QWidget(parent)
    , _child(child)
    , _message(message)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

AnalysisProgress *AnalysisOverlay::progress() const
{
    return _layer ? _layer->findChild<AnalysisProgress *>() : nullptr;
}

void AnalysisOverlay::setBusy(bool busy)
{
    // A repeated call changes nothing, so a wait already running keeps its time and remark.
    if (busy == isBusy())
        return;
    if (!busy) {
        // Deletes the progress view with its layer; the next busy spell builds a new one that
        // counts from zero.
        delete _layer;
        _layer = nullptr;
        return;
    }
    _layer = new QWidget(this);
    _layer->setObjectName(QStringLiteral("analysisOverlayLayer"));
    QColor surface = rgba(themeColors(this).surface);
    // The selector names the layer itself, so the labels inside do not take on the background and
    // rounded corners.
    _layer->setStyleSheet(QStringLiteral("#analysisOverlayLayer { background: rgba(%1, %2, %3, 0.78); border-radius: 12px; }")
                              .arg(surface.red())
                              .arg(surface.green())
                              .arg(surface.blue()));
    _layer->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(_layer);
    AnalysisProgress::Options options;
    options.message = _message;
    options.compact = true;
    layout->addWidget(new AnalysisProgress(options, _layer), 0, Qt::AlignCenter);
    // No layout manages the layer, so it takes the overlay's size here and again at each resize.
    _layer->setGeometry(rect());
    _layer->show();
    _layer->raise();
}

void AnalysisOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (_layer)
        _layer->setGeometry(rect());
}
