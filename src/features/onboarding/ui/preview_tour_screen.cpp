/*
 * Shows a swipeable tour from a fixed table of pages and reports when the user leaves it. The
 * slider's currentChanged signal sets the screen's current index, and refresh() then brings the
 * buttons, the dots and the slides' active state in line with it. A slide that becomes active runs
 * its focus animation, and its picture widget reads the value back through focus() on each paint.
 * The arrow keys and the main button ask the slider to move and leave the index alone until it
 * reports back. Sign in, Skip and the last slide's button meet in _leave(), which acts once.
 */
#include "features/onboarding/ui/preview_tour_screen.h"

#include "data/app_database.h"
#include "features/onboarding/preview_tour.h"
#include "features/onboarding/ui/page_slider.h"
#include "features/onboarding/ui/tour_painting.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/ui/profile_widgets.h"
#include "platform/accessibility_settings.h"
#include "support/service_registry.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"

#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using namespace profiles;

// Built on the first call and kept for the rest of the program, so the reference stays valid. A
// page's position in the list is also the slide number in the logged events, so reordering the
// pages changes what those numbers mean.
const QList<TourPage> &tourPages()
{
    // Spotlights are left, top, width and height as fractions. On a canvas of 300 by 600, (0.43,
    // 0.335, 0.33, 0.30) starts at 129, 201 and measures 99 by 180, before paintSpotlight() adds
    // its margin. The page without a picture makes TourPicture draw the montage.
    static const QList<TourPage> pages{
        {QStringLiteral("Your gear, and what to work on next"),
         QStringLiteral("Add your bow and arrows once. Home shows your bow in 3D and the next step in your plan."),
         QStringLiteral("assets/onboarding/tour_home.jpg"), QRectF(0.045, 0.52, 0.91, 0.255)},
        {QStringLiteral("A sight tape built from your bow"),
         QStringLiteral("Real arrow physics, not a generic chart. Print it, stick it on, and your distances are right."),
         QStringLiteral("assets/onboarding/tour_sight_tape.jpg"), QRectF(0.43, 0.335, 0.33, 0.30)},
        {QStringLiteral("Clock your arrow with just your phone"),
         QStringLiteral("Tap, shoot, tap. The microphone times the flight and works out your arrow speed. No separate "
                        "chronograph to buy."),
         QStringLiteral("assets/onboarding/tour_chrono.jpg"), QRectF(0.30, 0.705, 0.40, 0.185)},
        {QStringLiteral("Tuning and form, step by step"),
         QStringLiteral("Paper tuning, bare shaft, walk-back, and guided practice that walks you through every step."),
         QStringLiteral("assets/onboarding/tour_coaching.jpg"), QRectF(0.06, 0.155, 0.88, 0.26)},
        {QStringLiteral("All of it, on every device"),
         QStringLiteral("One free account keeps your bows, tapes, scores and notes backed up and in sync."), std::nullopt,
         std::nullopt},
    };
    return pages;
}

QImage tourPicture(const QString &path)
{
    // Registers the compiled-in pictures, which a linker can otherwise drop when they sit in a
    // static library. The macro does not work inside a namespace, so this function has to stay at
    // global scope.
    Q_INIT_RESOURCE(onboarding);
    static QHash<QString, QImage> loaded;
    auto it = loaded.find(path);
    // A picture that fails to load is stored as a null image too, so it is not tried again on the
    // next paint.
    if (it == loaded.end())
        it = loaded.insert(path, QImage(QStringLiteral(":/") + path));
    return *it;
}

// The picture area of a slide: one focused phone, or the montage of three.
class TourPicture : public QWidget
{
public:
    // Called while the slide's own constructor is still running, so it may keep the reference but
    // must not read the slide yet. The layout makes this widget a child of the slide, which
    // therefore outlives it.
    explicit TourPicture(TourSlide &slide) : _slide(slide)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumHeight(200);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const ColorScheme scheme = schemeOf(this);
        const QColor border = QColor::fromRgba(scheme.outline);
        if (_slide._page.picture) {
            const QRectF frame = tour::phoneRect(QRectF(rect()).adjusted(2, 2, -2, -2));
            tour::paintFocusedPhone(p, frame, 26, scaled(*_slide._page.picture, frame.size().toSize()),
                                    _slide._page.spotlight, tour::focusT(_slide.focus()),
                                    QColor::fromRgba(scheme.primary), border);
            return;
        }
        struct Placed
        {
            const char *picture;
            double turn;
            double x, y;
        };
        // Drawn in this order, so the upright phone in the middle lies on top of the two tilted
        // ones. The turns are in radians: 0.14 is about 8 degrees.
        static const Placed montage[] = {{"assets/onboarding/tour_chrono.jpg", 0.14, 0.9, 0.4},
                                         {"assets/onboarding/tour_sight_tape.jpg", -0.14, -0.9, 0.4},
                                         {"assets/onboarding/tour_home.jpg", 0, 0.0, -0.2}};
        const double h = height() * 0.8;
        const QSizeF phone(h * tour::phoneAspect, h);
        for (const Placed &placed : montage) {
            // Alignment in -1..1 of the free room, as a layout aligns a child.
            const double left = (width() - phone.width()) * (placed.x + 1) / 2;
            // In a widget 300 high the phones are 240 high and 60 is free: y = 0.4 puts the top at
            // 42, y = -0.2 at 24.
            const double top = (height() - phone.height()) * (placed.y + 1) / 2;
            const QRectF frame(QPointF(left, top), phone);
            p.save();
            // QPainter rotates about its origin, so the origin moves to the phone's centre for the
            // turn and back afterwards.
            p.translate(frame.center());
            p.rotate(placed.turn * 180 / M_PI);
            p.translate(-frame.center());
            // With no spotlight and a progress of 0 there is neither zoom nor shade, so the empty
            // spotlight colour is never used.
            tour::paintFocusedPhone(p, frame, 22, scaled(QString::fromLatin1(placed.picture), phone.toSize()),
                                    std::nullopt, 0, QColor(), border);
            p.restore();
        }
    }

private:
    // The picture scaled once per size, so a frame of the animation only blends.
    QImage scaled(const QString &path, const QSize &size)
    {
        const QString key = path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
                            + QString::number(size.height());
        auto it = _scaled.find(key);
        if (it == _scaled.end()) {
            const QImage full = tourPicture(path);
            // Scaled to device pixels so it stays sharp on dense screens: 200 by 400 at a ratio of
            // 2 needs at least 400 by 800. Expanding may overshoot in one direction, and
            // paintFocusedPhone() crops that. A null picture stays null, which makes that function
            // fill the frame with a plain colour.
            it = _scaled.insert(key, full.isNull() ? full
                                                   : full.scaled(size * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                                                 Qt::SmoothTransformation));
        }
        return *it;
    }

    TourSlide &_slide;
    QHash<QString, QImage> _scaled;
};

TourSlide::TourSlide(const TourPage &page, QWidget *parent)
    : QWidget(parent), _page(page), _focus(new QVariantAnimation(this))
{
    _focus->setDuration(focusMs);
    _focus->setStartValue(0.0);
    _focus->setEndValue(1.0);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);
    _picture = new TourPicture(*this);
    // Each animation step repaints the picture alone; the title and text stay untouched. The empty
    // qOverload picks the update() without arguments.
    connect(_focus, &QVariantAnimation::valueChanged, _picture, qOverload<>(&QWidget::update));
    column->addWidget(_picture, 1);
    auto *title = titleLabel(page.title, 1.3);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto *text = mutedLabel(page.text);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    column->addWidget(text);
}

// While the animation runs its value counts, otherwise the stored one. _play() stores 1 before
// starting, so the slide stays fully focused when the animation ends, with no handler for its
// finish.
double TourSlide::focus() const
{
    return _focus->state() == QAbstractAnimation::Running ? _focus->currentValue().toDouble() : _focusValue;
}

// Jumps to a value without animating. The animation has to stop first, or focus() would go on
// returning its value. The name hides QWidget::setFocus(), so keyboard focus for a slide needs a
// qualified call.
void TourSlide::setFocus(double value)
{
    _focus->stop();
    _focusValue = value;
    _picture->update();
}

void TourSlide::setActive(bool active)
{
    // refresh() calls this for all slides at every change; without this check the current slide
    // would start its animation again.
    if (active == _active)
        return;
    _active = active;
    if (active) {
        // The first slide is made active in the screen's constructor, before anything is visible;
        // showEvent() then plays it.
        if (!_played && isVisible()) {
            _played = true;
            _play();
        }
    } else {
        // Clearing both lets the spotlight play from the start when the user comes back to this
        // slide.
        _played = false;
        setFocus(0);
    }
}

void TourSlide::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // _played keeps a slide that is hidden and shown again while still active from replaying.
    if (_active && !_played) {
        _played = true;
        _play();
    }
}

void TourSlide::_play()
{
    if (AccessibilitySettings::instance().reducedMotion()) {
        setFocus(1);
        return;
    }
    _focusValue = 1;
    // start() does nothing on an animation that is already running, so stop() makes a second call
    // begin at 0 again.
    _focus->stop();
    _focus->start();
}

PreviewTourScreen::PreviewTourScreen(ServiceRegistry &services, std::function<void()> done, QWidget *parent)
    : QWidget(parent), _services(services), _done(std::move(done))
{
    setObjectName(QStringLiteral("PreviewTourScreen"));
    // The keys sit on its buttons, never on the screen as a whole; the arrows turn
    // the slides from wherever they are.
    turnPagesByArrows(this, [this](int step) { turn(step); });
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 16);
    auto *body = new QWidget;
    body->setMaximumWidth(520);
    outer->addWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    _signIn = textButton(QStringLiteral("Sign in"));
    _signIn->setObjectName(QStringLiteral("tourSignIn"));
    connect(_signIn, &QPushButton::clicked, this, [this] { _leave(QStringLiteral("sign_in")); });
    _skip = textButton(QStringLiteral("Skip"));
    _skip->setObjectName(QStringLiteral("tourSkip"));
    connect(_skip, &QPushButton::clicked, this, [this] { _leave(QStringLiteral("skipped")); });
    top->addWidget(_signIn);
    top->addStretch();
    top->addWidget(_skip);
    column->addLayout(top);

    QList<QWidget *> slides;
    for (const TourPage &page : tourPages())
        slides << new TourSlide(page);
    _slider = new PageSlider(slides, slideMs, QEasingCurve::OutQuad);
    // The one place where _slide changes, so buttons, arrow keys and the slider's own moves all
    // end in the same log entry and refresh.
    connect(_slider, &PageSlider::currentChanged, this, [this](int index) {
        _slide = index;
        log(QStringLiteral("tour_slide_viewed"), {{QStringLiteral("slide"), index}});
        refresh();
    });
    column->addWidget(_slider, 1);
    _dots = new PageDots(int(slides.size()));
    column->addWidget(_dots, 0, Qt::AlignHCenter);
    _main = filledButton(QStringLiteral("Next"));
    _main->setObjectName(QStringLiteral("tourMain"));
    _main->setMinimumHeight(50);
    connect(_main, &QPushButton::clicked, this, &PreviewTourScreen::_next);
    column->addWidget(_main);
    // A blank keeps the line's height, so the layout does not jump when the last slide puts text
    // here.
    _foot = mutedLabel(QStringLiteral(" "));
    _foot->setAlignment(Qt::AlignHCenter);
    column->addWidget(_foot);

    log(QStringLiteral("tour_started"));
    // The connection above hears only later changes, so the first slide is logged by hand.
    log(QStringLiteral("tour_slide_viewed"), {{QStringLiteral("slide"), 0}});
    // Has to come last: it uses the slider, the dots, both buttons and the foot line.
    refresh();
}

// The cast holds only as long as the slider is filled with TourSlide objects alone, as the
// constructor does.
TourSlide *PreviewTourScreen::slideView(int index) const
{
    return static_cast<TourSlide *>(_slider->page(index));
}

void PreviewTourScreen::log(const QString &event, const QJsonObject &properties)
{
    // The sink is optional; without one the event is dropped and the tour goes on.
    if (auto *funnel = _services.find<FunnelSink>())
        funnel->log(event, properties);
}

void PreviewTourScreen::refresh()
{
    const bool last = _slide == int(tourPages().size()) - 1;
    // On the last slide the main button itself ends the tour, so Skip goes away there.
    _skip->setVisible(!last);
    _main->setText(last ? QStringLiteral("Create my free account") : QStringLiteral("Next"));
    _foot->setText(last ? QStringLiteral("Free with ads, no card needed.") : QStringLiteral(" "));
    _dots->setCurrent(_slide);
    for (int i = 0; i < _slider->count(); ++i)
        slideView(i)->setActive(i == _slide);
}

void PreviewTourScreen::_next()
{
    if (_slide == int(tourPages().size()) - 1) {
        _leave(QStringLiteral("finished"));
        return;
    }
    _slider->slideTo(_slide + 1, !AccessibilitySettings::instance().reducedMotion());
}

void PreviewTourScreen::_leave(const QString &how)
{
    if (_left)
        return;
    // Set before the callback runs, so a second click or a call from inside it finds the tour
    // already left.
    _left = true;
    // Only "finished" counts as completed. "sign_in" and "skipped" share one event and differ in
    // its "how" property.
    log(how == QLatin1String("finished") ? QStringLiteral("tour_completed") : QStringLiteral("tour_skipped"),
        {{QStringLiteral("slide"), _slide}, {QStringLiteral("how"), how}});
    // Marked before _done runs, so whatever the callback opens next comes after that call.
    PreviewTour::markDone(_services.find<AppDatabase>());
    if (_done)
        _done();
}

void PreviewTourScreen::turn(int step)
{
    // Unlike _next(), a step forward from the last slide does nothing, so an arrow key cannot
    // finish the tour by accident.
    if (step > 0 && _slide >= _slider->count() - 1)
        return;
    _slider->slideTo(_slide + step, !AccessibilitySettings::instance().reducedMotion());
}

void PreviewTourScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) {
        turn(event->key() == Qt::Key_Right ? 1 : -1);
        return;
    }
    // The base class ignores keys it has no use for, which lets them travel on to the parent
    // widget.
    QWidget::keyPressEvent(event);
}
