/*
 * Shows one guided session on two stacked pages, a start page and a running page. Clicks and taps
 * call the session, its changed signal calls refresh(), and refresh() reads the session afresh to
 * choose the page and rewrite the widgets. The click handlers leave the widgets alone, so a new
 * piece of visible state belongs in refresh(). Both pages must be built before the first
 * refresh(), an order the constructor keeps. Play also asks for the screen to stay on, and the
 * destructor takes that back.
 */
#include "features/practice/ui/player/guided_player.h"

#include "features/practice/guided/guided_session.h"
#include "features/practice/scenes/scene_selection.h"
#include "features/practice/ui/art/guided_art.h"
#include "features/practice/ui/player/countdown_bar.h"
#include "features/practice/ui/player/leave_practice_dialog.h"
#include "features/practice/ui/player/practice_icons.h"
#include "features/practice/ui/practice_services.h"
#include "features/tools/ui/tool_parts.h"
#include "platform/keep_awake.h"
#include "support/clock.h"
#include "theme/ui/style_properties.h"
#include "widgets/form_controls.h"
#include "widgets/kit/kit_colors.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The middle of the running screen: a tap anywhere toggles the pause.
class TapArea : public QWidget
{
public:
    // Takes the callback by value and keeps it as long as the widget lives; an empty one makes
    // taps do nothing.
    explicit TapArea(std::function<void()> onTap) : _onTap(std::move(onTap)) {}

protected:
    // Acts on release, not press. Qt sends the release to the widget that was pressed even when
    // the pointer has left it, so the rect() test lets a user drag off the area to cancel the tap.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// Makes a wrapping label sized relative to the default font, so 1.35 turns 10 points into 13.5. It
// has no parent yet: the layout it is added to gives it one, and with that an owner.
QLabel *label(const QString &text, double scale = 1.0, int weight = QFont::Normal, bool muted = false)
{
    auto *l = new QLabel(text);
    l->setWordWrap(true);
    QFont font = l->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(QFont::Weight(weight));
    l->setFont(font);
    if (muted)
        setStyleRole(l, "muted");
    return l;
}

// One of the three player controls: a 28-point icon over its label.
QToolButton *controlButton(const QString &text, const char *variant)
{
    auto *button = new QToolButton;
    // The object name keeps the first text. refresh() later changes the Pause button's text to
    // "Continue", but its name stays "Pause".
    button->setObjectName(text);
    button->setText(text);
    button->setIconSize(QSize(28, 28));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Expanding width with equal stretch in the row lets the three buttons share the width evenly.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(64);
    setButtonVariant(button, variant);
    return button;
}

// Shown once the session reports that it is listening; until then refresh() says that the
// microphone is starting.
const QString voiceListening = QStringLiteral("Listening. Say \"pause\", \"continue\", \"next\", \"back\" or \"repeat\"");

} // namespace

// The options are moved into the member before the body runs, because buildStart() and
// buildRunning() read the routine and onRestart from there.
GuidedPlayer::GuidedPlayer(ServiceRegistry &registry, Options options, QWidget *parent)
    : QWidget(parent), _registry(registry), _services(std::make_unique<PracticeServices>(registry)),
      _options(std::move(options))
{
    setObjectName(QStringLiteral("GuidedPlayer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _pages = new QStackedWidget;
    _pages->addWidget(buildStart());
    _pages->addWidget(buildRunning());
    layout->addWidget(_pages);
    // This first refresh() also creates the session, through session(), and gives the switches
    // their icons and tooltips, which switches() leaves out.
    refresh();
}

// The session is a later member than the services, so it is destroyed before them and what it got
// from them outlasts it.
GuidedPlayer::~GuidedPlayer()
{
    // Only a player whose Play was pressed asked for the screen to stay on, so only that one
    // releases it.
    if (_awake)
        keepScreenOn(false);
    if (_session) {
        // Disconnecting comes first, so a changed signal sent during dispose() can't run refresh()
        // on a player that is being torn down.
        disconnect(_session.get(), nullptr, this, nullptr);
        _session->dispose();
    }
}

// Makes the session on the first call and returns the same one after that. The player keeps
// ownership, so callers must not delete the pointer or hold it longer than the player.
GuidedSession *GuidedPlayer::session()
{
    if (!_session) {
        _session = std::make_unique<GuidedSession>(
            _options.routine.cards,
            GuidedSession::Services{_services->audio(), _services->speech(), _services->timers()});
        connect(_session.get(), &GuidedSession::changed, this, &GuidedPlayer::refresh);
    }
    return _session.get();
}

// Splits a rep card's silence into reps, where one rep is one breathing phase and four reps make a
// round. With 4 seconds per rep, 16 reps, a hold() of 64 and 54 seconds left, 10 have passed: rep
// 2 gives "Breathe out" with 2 seconds to go, "round 1 of 4" and progress 0.5.
GuidedPlayer::BreathLine GuidedPlayer::breathLine(const GuidedCard &card, int silenceLeft)
{
    static const QString names[4] = {QStringLiteral("Breathe in"), QStringLiteral("Hold"), QStringLiteral("Breathe out"),
                                     QStringLiteral("Hold")};
    // At least 1, since the value divides below and a card may carry 0.
    const int per = std::max(1, card.secondsPerRep);
    const int elapsed = card.hold() - silenceLeft;
    // The upper clamp matters at the very end: with no silence left, 64 / 4 gives rep 16, which
    // would read as round 5 of 4. It is held at 15, the last phase of round 4.
    const int rep = std::clamp(elapsed / per, 0, std::max(0, card.reps - 1));
    BreathLine line;
    line.breathPhase = rep % 4;
    line.phase = names[line.breathPhase] + QStringLiteral("  ") + QString::number(per - elapsed % per);
    line.round = QStringLiteral("round %1 of %2").arg(rep / 4 + 1).arg(card.reps / 4);
    line.progress = std::clamp(double(elapsed % per) / per, 0.0, 1.0);
    return line;
}

// Builds the row of narrator and voice buttons. Each page gets its own row, and both are kept in
// lists so that refresh() can keep the two pairs alike.
QWidget *GuidedPlayer::switches()
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch();
    auto *narrator = new QToolButton;
    narrator->setObjectName(QStringLiteral("narratorSwitch"));
    narrator->setIconSize(QSize(24, 24));
    // The new value comes from the session at the moment of the click, not from the button, so a
    // click on either page flips the same setting.
    connect(narrator, &QToolButton::clicked, this, [this] { session()->setNarration(!session()->narrate()); });
    auto *voice = new QToolButton;
    voice->setObjectName(QStringLiteral("voiceSwitch"));
    voice->setIconSize(QSize(24, 24));
    connect(voice, &QToolButton::clicked, this, [this] { session()->setVoiceControl(!session()->voiceControl()); });
    h->addWidget(narrator);
    h->addWidget(voice);
    h->addStretch();
    _narratorButtons.append(narrator);
    _voiceButtons.append(voice);
    return row;
}

// Builds the page shown while the session is idle. Its texts come from the routine and are set
// once; only the switches change later.
QWidget *GuidedPlayer::buildStart()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("guidedStart"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    const GuidedRoutine &routine = _options.routine;
    // A routine without cards has no first scene to show, so the picture is left out instead of
    // reading cards[0].
    if (!routine.cards.isEmpty()) {
        // A page that only shows: its picture plays its first second and rests there.
        auto *art = new GuidedArt(_services->frameTime(), {sceneFor(routine.cards[0], routine, 0), true, std::nullopt,
                                                           0, -1, GuidedArt::previewSeconds});
        art->setMaximumHeight(320);
        column->addWidget(art);
    }
    column->addWidget(label(routine.summary, 1.15));
    column->addWidget(label(QStringLiteral("About %1 min, %2 steps").arg(routine.minutes()).arg(routine.cards.size())
                                + (routine.needsBow ? QStringLiteral(". You will need your bow.") : QStringLiteral(".")),
                            1.0, QFont::Normal, true));
    column->addWidget(label(QStringLiteral("Why it works: ") + routine.why, 0.9, QFont::Normal, true));
    column->addWidget(label(QStringLiteral("A calm voice reads each step and moves on by itself, so you can set the "
                                           "phone down. You can pause, skip or go back by voice or with the buttons."),
                            0.9, QFont::Normal, true));
    column->addWidget(switches());
    auto *playButton = new QPushButton(practiceIcon(QStringLiteral("play_arrow"), palette().color(QPalette::HighlightedText)),
                                       QStringLiteral("Play"));
    playButton->setObjectName(QStringLiteral("Play"));
    playButton->setMinimumHeight(44);
    connect(playButton, &QPushButton::clicked, this, &GuidedPlayer::play);
    column->addWidget(playButton);
    // The button exists only if onRestart was set when the player was built.
    if (_options.onRestart) {
        auto *restart = new QPushButton(QStringLiteral("Choose a different exercise"));
        restart->setObjectName(QStringLiteral("Choose a different exercise"));
        setButtonVariant(restart, "outlined");
        connect(restart, &QPushButton::clicked, this, [this] {
            if (_options.onRestart)
                _options.onRestart();
        });
        column->addWidget(restart);
    }
    column->addStretch();
    scroll->setWidget(body);
    return scroll;
}

// Builds the running page with mostly empty labels; refresh() fills them and decides which are
// visible. Nothing here reads the session, since the click handlers look it up when they run.
QWidget *GuidedPlayer::buildRunning()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("guidedRunning"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    _stepLabel = label(QString(), 0.9, QFont::Normal, true);
    _stepLabel->setObjectName(QStringLiteral("stepLabel"));
    column->addWidget(_stepLabel);
    _stepBar = new QProgressBar;
    _stepBar->setTextVisible(false);
    _stepBar->setFixedHeight(4);
    // A fine scale of 1000 instead of the card count, so the range needn't change with the
    // routine.
    _stepBar->setRange(0, 1000);
    column->addWidget(_stepBar);

    // Uses _session directly, so a tap never creates a session, and ignores taps after the last
    // step, as the disabled Pause button does.
    auto *middle = new TapArea([this] {
        if (_session && _session->phase() != GuidedPhase::done)
            _session->togglePause();
    });
    middle->setObjectName(QStringLiteral("guidedMiddle"));
    auto *middleColumn = new QVBoxLayout(middle);
    middleColumn->setContentsMargins(0, 0, 0, 0);
    _runningArt = new GuidedArt(_services->frameTime(), {});
    // The picture and the words below cover the tap area. Being transparent for the mouse, they
    // and their children let taps through to it.
    _runningArt->setAttribute(Qt::WA_TransparentForMouseEvents);
    middleColumn->addWidget(_runningArt, 5);
    auto *words = new QWidget;
    words->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *wordsColumn = new QVBoxLayout(words);
    wordsColumn->setContentsMargins(0, 0, 0, 0);
    _breathPhase = label(QString(), 1.6, QFont::DemiBold);
    _breathPhase->setObjectName(QStringLiteral("breathPhase"));
    _breathRound = label(QString(), 0.9, QFont::Normal, true);
    _breathRound->setObjectName(QStringLiteral("breathRound"));
    _cardText = label(QString(), 1.35, QFont::DemiBold);
    _cardText->setObjectName(QStringLiteral("cardText"));
    _bigClock = label(QString(), 2.2, QFont::DemiBold);
    _bigClock->setObjectName(QStringLiteral("bigClock"));
    _pausedLabel = label(QStringLiteral("Paused"), 1.1, QFont::DemiBold);
    _pausedLabel->setObjectName(QStringLiteral("pausedLabel"));
    _doneLabel = label(QStringLiteral("That is the whole routine. Tap Finish to log it."), 1.0, QFont::Normal, true);
    // These labels share one column and are shown or hidden by state, so a rep card shows its
    // breathing lines where another card may show the big clock.
    for (QLabel *l : {_breathPhase, _breathRound, _cardText, _bigClock, _pausedLabel, _doneLabel}) {
        l->setAlignment(Qt::AlignCenter);
        wordsColumn->addWidget(l);
    }
    wordsColumn->addStretch();
    middleColumn->addWidget(words, 4);
    // The middle is the only part of the column with stretch, so it takes the spare height.
    column->addWidget(middle, 1);

    _countdown = new CountdownBar;
    column->addWidget(_countdown);
    _voiceError = label(QString());
    _voiceError->setObjectName(QStringLiteral("voiceError"));
    _voiceError->setAlignment(Qt::AlignCenter);
    column->addWidget(_voiceError);
    _voiceStatus = label(QString(), 0.9);
    _voiceStatus->setObjectName(QStringLiteral("voiceStatus"));
    _voiceStatus->setAlignment(Qt::AlignCenter);
    column->addWidget(_voiceStatus);
    column->addWidget(switches());

    auto *controls = new QHBoxLayout;
    _back = controlButton(QStringLiteral("Back"), "control");
    _pause = controlButton(QStringLiteral("Pause"), "controlTonal");
    _next = controlButton(QStringLiteral("Next"), "control");
    connect(_back, &QToolButton::clicked, this, [this] { session()->back(); });
    connect(_pause, &QToolButton::clicked, this, [this] { session()->togglePause(); });
    connect(_next, &QToolButton::clicked, this, [this] { session()->next(); });
    for (QToolButton *b : {_back, _pause, _next})
        controls->addWidget(b, 1);
    column->addLayout(controls);

    auto *bottom = new QHBoxLayout;
    if (_options.onRestart) {
        auto *restart = new QPushButton(QStringLiteral("Choose a different exercise"));
        setButtonVariant(restart, "outlined");
        connect(restart, &QPushButton::clicked, this, [this] {
            if (_options.onRestart)
                _options.onRestart();
        });
        bottom->addWidget(restart, 1);
    }
    auto *finish = new QPushButton(QStringLiteral("Finish"));
    finish->setObjectName(QStringLiteral("Finish"));
    connect(finish, &QPushButton::clicked, this, &GuidedPlayer::finishTapped);
    bottom->addWidget(finish, 1);
    column->addLayout(bottom);
    return page;
}

void GuidedPlayer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can arrive while the constructor is still running, before _pages is set,
    // and refresh() needs the pages.
    if (event->type() == QEvent::PaletteChange && _pages)
        refresh(); // the colours set by hand follow the theme
}

// Asks for the screen to stay on once, however often it is called. That holds through pauses and
// the end of the routine until the player is destroyed.
void GuidedPlayer::play()
{
    if (!_awake) {
        keepScreenOn(true);
        _awake = true;
    }
    session()->start();
}

// Rewrites the widgets from the session's current state, with nothing carried over from the last
// call, so it can run at any time after the pages are built. It runs at the end of the
// constructor, on each changed signal and on a palette change.
void GuidedPlayer::refresh()
{
    GuidedSession *s = session();
    const QPalette &pal = palette();
    // The switches come before the early return below because the start page shows them too.
    for (QToolButton *b : _narratorButtons) {
        b->setIcon(practiceIcon(s->narrate() ? QStringLiteral("volume_up") : QStringLiteral("volume_off")));
        b->setToolTip(s->narrate() ? QStringLiteral("Turn the narrator off") : QStringLiteral("Turn the narrator on"));
    }
    for (QToolButton *b : _voiceButtons) {
        b->setIcon(s->voiceControl() ? practiceIcon(QStringLiteral("mic"), tool_parts::primary(pal))
                                     : practiceIcon(QStringLiteral("mic_off")));
        b->setToolTip(s->voiceControl() ? QStringLiteral("Turn voice commands off") : QStringLiteral("Turn voice commands on"));
    }
    // Without this return an empty routine would reach card() with no card to give and a division
    // by a count of zero.
    if (s->phase() == GuidedPhase::idle || s->cards().isEmpty()) {
        _pages->setCurrentIndex(0);
        return;
    }
    _pages->setCurrentIndex(1);
    const int count = int(s->cards().size());
    const GuidedPhase phase = s->phase();
    const bool done = phase == GuidedPhase::done;
    const bool paused = phase == GuidedPhase::paused;
    const GuidedCard &card = s->card();
    _stepLabel->setText(QStringLiteral("Step %1 of %2").arg(s->index() + 1).arg(count));
    // The step being worked on counts as reached: step 2 of 8 sets 250 and the last step fills the
    // bar.
    _stepBar->setValue(int(1000.0 * (s->index() + 1) / count));

    GuidedArt::Config art;
    // At the end a made-up "Well done" card replaces the current one, so sceneFor() picks the
    // scene for that text instead of the last step's.
    art.spec = done ? sceneFor(GuidedCard{QStringLiteral("Well done"), 0, 0, 1}, _options.routine, s->index())
                    : sceneFor(card, _options.routine, s->index());
    art.playing = !paused && !done;
    art.step = s->index();
    const bool repCard = card.isRepCard();
    // The breathing lines follow the silence after the narration, so they stay hidden while the
    // voice is reading. They remain visible during a pause.
    const bool showBreath = repCard && phase != GuidedPhase::narrating && !done;
    if (repCard) {
        const BreathLine line = breathLine(card, s->silenceLeft());
        _breathPhase->setText(line.phase);
        _breathRound->setText(line.round);
        // While the narrator speaks, the picture keeps the default breathing values of a fresh
        // Config, since the silence they are worked out from isn't being shown yet.
        if (phase != GuidedPhase::narrating) {
            art.breathPhase = line.breathPhase;
            art.breathProgress = line.progress;
        }
    }
    _runningArt->setConfig(art);
    _breathPhase->setVisible(showBreath);
    _breathRound->setVisible(showBreath);
    _cardText->setText(card.text);
    // Only a waiting card with a hold of 10 seconds or more gets the clock. Rep cards have their
    // own seconds, and a pause hides the clock because the phase is then no longer waiting.
    const bool bigClock = !repCard && phase == GuidedPhase::waiting && card.hold() >= 10;
    _bigClock->setVisible(bigClock);
    if (bigClock) {
        const int left = s->silenceLeft();
        // Seconds are padded to two digits, so 65 seconds left shows as "1:05".
        _bigClock->setText(QStringLiteral("%1:%2").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0')));
        // Changing a copy of the label's own palette leaves its other colours as they were. The
        // change event goes to the label, not to this player, so it doesn't start another
        // refresh().
        QPalette clockPalette = _bigClock->palette();
        clockPalette.setColor(QPalette::WindowText, tool_parts::primary(pal));
        _bigClock->setPalette(clockPalette);
    }
    _pausedLabel->setVisible(paused);
    QPalette pausedPalette = _pausedLabel->palette();
    pausedPalette.setColor(QPalette::WindowText, rgba(themeColors(this).tertiary));
    _pausedLabel->setPalette(pausedPalette);
    _doneLabel->setVisible(done);

    // The bar holds the share of time left, so 6 of 24 seconds gives 0.25. The lower bound of 1
    // keeps a total of 0 from dividing by zero.
    const double fraction = done ? 0.0 : double(s->countdown()) / std::max(1, s->countdownTotal());
    const QString barLabel = done     ? QStringLiteral("All done")
                             : paused ? GuidedPlayer::pausedLabel(s->voiceControl())
                                      : QStringLiteral("Next step in %1 s").arg(s->countdown());
    _countdown->set(fraction, barLabel, !done, paused);

    _voiceError->setVisible(s->voiceError().has_value());
    // The text is read only when there is an error; the optional is empty otherwise.
    if (s->voiceError()) {
        _voiceError->setText(*s->voiceError());
        setStyleRole(_voiceError, "alertText");
    }
    _voiceStatus->setVisible(s->voiceControl());
    _voiceStatus->setText(s->listening() ? voiceListening : QStringLiteral("Starting the microphone..."));
    setStyleRole(_voiceStatus, s->listening() ? "" : "muted");
    QPalette statusPalette = _voiceStatus->palette();
    statusPalette.setColor(QPalette::WindowText, s->listening() ? tool_parts::primary(pal) : tool_parts::onSurfaceVariant(pal));
    _voiceStatus->setPalette(statusPalette);

    // Back depends on the index alone, so it still works on the finished screen, where Pause and
    // Next are off.
    _back->setEnabled(s->index() != 0);
    _pause->setEnabled(!done);
    _next->setEnabled(!done);
    _pause->setText(paused ? QStringLiteral("Continue") : QStringLiteral("Pause"));
    // These icons have a fixed colour that doesn't follow the palette by itself, so they are made
    // again on each refresh().
    _pause->setIcon(practiceIcon(paused ? QStringLiteral("play_arrow") : QStringLiteral("pause"),
                                 rgba(themeColors(this).onSecondaryContainer)));
    _back->setIcon(practiceIcon(QStringLiteral("skip_previous"), tool_parts::primary(pal)));
    _next->setIcon(practiceIcon(QStringLiteral("skip_next"), tool_parts::primary(pal)));
}

// Static and free of session state, so the text depends on its argument alone.
QString GuidedPlayer::pausedLabel(bool voiceControl)
{
    return voiceControl ? QStringLiteral("Paused. Say \"continue\", or click Continue or the screen")
                        : QStringLiteral("Paused. Click Continue or the screen to go on");
}

// Ends the routine through onFinish, which may be replaced or still empty, so it is looked up when
// needed. A finished routine is reported at once; an unfinished one is paused and the user is
// asked first.
void GuidedPlayer::finishTapped()
{
    GuidedSession *s = session();
    if (s->phase() == GuidedPhase::done) {
        if (_options.onFinish)
            _options.onFinish();
        return;
    }
    // Must be read before pause(), which changes the phase. It separates a drill this method
    // stopped from one the user had already paused.
    const bool wasRunning = s->phase() == GuidedPhase::narrating || s->phase() == GuidedPhase::waiting;
    s->pause(true);
    const QString message = QStringLiteral("You are on step %1 of %2. Finish now to log this as a practice session, or "
                                           "keep going.")
                                .arg(s->index() + 1)
                                .arg(s->cards().size());
    // The answer arrives after this method has returned, when the player may be gone, so the
    // callback holds a guarded pointer instead of this.
    QPointer<GuidedPlayer> self(this);
    _finishDialog = askFinishNow(this, message, [self, wasRunning](bool finish) {
        if (!self)
            return;
        if (finish) {
            if (self->_options.onFinish)
                self->_options.onFinish();
        } else if (wasRunning) {
            // Resumes only what this method paused. If the user had paused before tapping Finish,
            // "Keep going" leaves the drill paused.
            self->session()->resume(true);
        }
    });
}
