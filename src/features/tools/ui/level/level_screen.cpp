/*
 * Shows a two-axis tilt reading as a page whose body is built anew from the tool's state. A change
 * in LevelTool queues a rebuild; buildBody then reads roll and pitch once and passes them to a
 * bubble and two bars, which keep plain copies and know nothing of the tool's readings to come.
 * The buttons run the other way: they call the tool and leave the redraw to its changed signal.
 * The body takes one of three forms: no readings, waiting, or the full level. Messages from the
 * tool appear in the window's message bar, which the page remembers so that it can take the bar
 * down when it is left or destroyed.
 */
#include "features/tools/ui/level/level_screen.h"

#include "features/form/ui/form_parts.h"
#include "help/ui/controls/help_controls.h"
#include "theme/ui/style_properties.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/list_parts.h"
#include "widgets/message_bar.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One axis: its label, the value and a dot along a track.
class LevelBar : public QFrame
{
public:
    // The value is fixed here, for the text as well as for the dot that paintEvent draws, so a new
    // reading needs a new bar.
    LevelBar(const QString &label, double value, QWidget *parent = nullptr) : QFrame(parent), _value(value)
    {
        setObjectName(QStringLiteral("levelBar"));
        setStyleRole(this, "card");
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        auto *name = new QLabel(label, this);
        QFont bold = name->font();
        bold.setWeight(QFont::DemiBold);
        name->setFont(bold);
        column->addWidget(name);
        auto *number = new QLabel(LevelTool::degrees(value), this);
        number->setObjectName(QStringLiteral("levelValue"));
        QFont big = number->font();
        // Scales the inherited size, so the number follows the application font: 10 pt becomes 19
        // pt.
        big.setPointSizeF(big.pointSizeF() * 1.9);
        number->setFont(big);
        // Only a level axis gets the primary colour; otherwise the label keeps its normal text
        // colour.
        if (LevelTool::isLevel(value)) {
            QPalette palette = number->palette();
            palette.setColor(QPalette::WindowText, QColor::fromRgba(listparts::schemeOf(this).primary));
            number->setPalette(palette);
        }
        column->addWidget(number);
        // Keeps room for the track, which is painted by hand and unknown to the layout. With the
        // 12 px margin this frees the bottom 34 px, and the dot reaches up to 27 px from the
        // bottom edge. Less spacing would let it run into the number.
        column->addSpacing(22);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class paints first, so its frame ends up beneath the track and the dot.
        QFrame::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &scheme = listparts::schemeOf(this);
        const QRectF track(12, height() - 24, width() - 24, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(scheme.surfaceContainerHighest));
        p.drawRoundedRect(track, 5, 5);
        // The 8 taken off is the dot's radius, which keeps the dot within the track's ends. In a
        // bar 224 px wide the track is 200 px and the travel 92 px each way: position 0.5 puts the
        // dot 46 px right of the centre, and position 1 puts its edge exactly at the track's end.
        const double x = track.center().x() + LevelTool::barPosition(_value) * (track.width() / 2 - 8);
        p.setBrush(QColor::fromRgba(scheme.secondary));
        p.drawEllipse(QPointF(x, track.center().y()), 8, 8);
    }

private:
    double _value;
};

} // namespace

LevelBubble::LevelBubble(double roll, double pitch, QWidget *parent) : QWidget(parent), _roll(roll), _pitch(pitch)
{
    setObjectName(QStringLiteral("levelBubble"));
    // Takes the width on offer, while heightForWidth asks for an equal height, so the disc can
    // fill a square.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Both axes must be level; one alone leaves the rim and the bubble in their ordinary colours.
bool LevelBubble::isLevel() const
{
    return LevelTool::isLevel(_roll) && LevelTool::isLevel(_pitch);
}

QPointF LevelBubble::bubbleCentre() const
{
    const double side = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The 18 is the bubble's radius in paintEvent, and the two must change together. At 320 by 320
    // the reach is 142: with pitch centred, a bubbleX of 1 puts the centre at x = 302 and the
    // bubble's edge at 320.
    const double reach = side / 2 - 18;
    return centre + QPointF(LevelTool::bubbleX(_roll) * reach, LevelTool::bubbleY(_pitch) * reach);
}

void LevelBubble::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = listparts::schemeOf(this);
    const double side = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    // Half of the 3 px rim falls outside the ellipse, hence the inset of 1.5 on each side. Without
    // it the rim would be cut off at the widget's edge.
    const QRectF disc(centre.x() - side / 2 + 1.5, centre.y() - side / 2 + 1.5, side - 3, side - 3);
    const bool level = isLevel();
    p.setPen(QPen(QColor::fromRgba(level ? scheme.primary : scheme.outlineVariant), 3));
    p.setBrush(QColor::fromRgba(scheme.surfaceContainerHighest));
    p.drawEllipse(disc);
    // Painted from back to front: the disc, the cross lines, the centre ring and last the bubble,
    // which covers what lies under it.
    p.setPen(QPen(QColor::fromRgba(scheme.outlineVariant), 1));
    p.drawLine(QPointF(disc.left(), centre.y()), QPointF(disc.right(), centre.y()));
    p.drawLine(QPointF(centre.x(), disc.top()), QPointF(centre.x(), disc.bottom()));
    p.setPen(QPen(QColor::fromRgba(scheme.outline), 2));
    p.setBrush(Qt::NoBrush);
    // The ring's radius is 4 px more than the bubble's, so a centred bubble sits inside it with a
    // narrow gap all round.
    p.drawEllipse(centre, 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(level ? scheme.primary : scheme.secondary));
    p.drawEllipse(bubbleCentre(), 18, 18);
}

LevelScreen::LevelScreen(std::unique_ptr<LevelTool> tool, std::unique_ptr<TimerScheduler> timers, QWidget *parent)
    : ToolPage(barOptions(QStringLiteral("Level"), QStringLiteral("linear_scale"), BarHelp::help), parent), _timers(std::move(timers)), _tool(std::move(tool))
{
    setObjectName(QStringLiteral("levelScreen"));
    // Both signals are connected before load(), so that nothing the tool reports while loading is
    // missed.
    connect(_tool.get(), &LevelTool::changed, this, &LevelScreen::queueRebuild);
    connect(_tool.get(), &LevelTool::message, this, [this](const QString &text, int ms) {
        // A duration of 0 or less means that the tool has no preference, and the message then
        // stays for 4 seconds.
        showMessageBar(this, text, ms > 0 ? ms : 4000);
        // The bar just shown is the window's only visible one.
        if (QWidget *area = messageArea(this))
            for (QLabel *bar : area->findChildren<QLabel *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly))
                if (!bar->isHidden())
                    _message = bar;
    });
    _tool->load();
    // Comes after load(), so the first body already shows the state that loading left behind.
    rebuild();
}

LevelScreen::~LevelScreen()
{
    // Must be done here: once this destructor has finished, a hide event no longer reaches the
    // override below, and the bar belongs to the message area and not to the page's body.
    dropMessage();
    // The stream and the watchdogs go before the page.
    _tool.reset();
}

void LevelScreen::hideEvent(QHideEvent *event)
{
    // Leaving the page takes its message along; a minimised window keeps it.
    if (!event->spontaneous())
        dropMessage();
    ToolPage::hideEvent(event);
}

void LevelScreen::dropMessage()
{
    // The pointer clears itself when the bar is deleted elsewhere, for instance after its time is
    // up, so there may be nothing left to drop. Hiding works at once, while the deletion waits for
    // the event loop.
    if (_message) {
        _message->hide();
        _message->deleteLater();
    }
}

void LevelScreen::buildBody(QVBoxLayout *column)
{
    column->addWidget(new TutorialCard(QStringLiteral("Level")));
    column->addWidget(new HelpLabel(QStringLiteral("Phone position"), QStringLiteral("level position")));
    const bool upright = _tool->orientation() == LevelOrientation::upright;
    column->addWidget(form_parts::segments({QStringLiteral("Flat"), QStringLiteral("Upright")}, upright ? 1 : 0,
                                           QStringLiteral("levelOrientation"), [this](int index) {
                                               // The index follows the order of the labels above: 1
                                               // is upright, anything else flat.
                                               _tool->setOrientation(index == 1 ? LevelOrientation::upright
                                                                                : LevelOrientation::flat);
                                           }));
    column->addWidget(form_parts::smallMuted(
        upright ? QStringLiteral("Phone held upright, long edge against the riser or sight housing.")
                : QStringLiteral("Phone lying flat on the sight bar or riser shelf.")));

    // Read once for the whole build, so the bubble, the bars and the note on large tilts agree
    // with each other.
    const std::optional<double> roll = _tool->roll(), pitch = _tool->pitch();
    // A reading already at hand wins over the unavailable flag: the level stays on the page and
    // this notice is left out.
    if (_tool->unavailable() && !roll) {
        auto *retry = new QPushButton(QStringLiteral("Try again"));
        retry->setObjectName(QStringLiteral("tryAgain"));
        connect(retry, &QPushButton::clicked, this, [this] { _tool->tryAgain(); });
        EmptyStateOptions empty;
        empty.icon = stockIcon(QStringLiteral("linear_scale"), QPalette::PlaceholderText);
        empty.title = QStringLiteral("No tilt readings");
        empty.message = QStringLiteral("This device is not giving the level any tilt readings (most laptops have no "
                                       "tilt sensor). Use a bubble level on the sight bar and the riser, or open this "
                                       "on a phone.");
        empty.action = retry;
        auto *state = new EmptyState(empty);
        state->setObjectName(QStringLiteral("noReadings"));
        column->addWidget(state);
        return;
    }
    // Both axes are needed, since everything below dereferences them.
    if (!roll || !pitch) {
        auto *waiting = new QWidget;
        waiting->setObjectName(QStringLiteral("levelWaiting"));
        auto *layout = new QVBoxLayout(waiting);
        layout->setContentsMargins(48, 48, 48, 48);
        auto *spinner = new QProgressBar;
        // A range from 0 to 0 turns the progress bar into a busy indicator with no percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setMaximumWidth(160);
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        auto *text = new QLabel(QStringLiteral("Waiting for the tilt sensor..."));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        column->addWidget(waiting);
        return;
    }
    column->addWidget(new LevelBubble(*roll, *pitch));
    // A reading exactly at the range gets no note. The 10° in the text is typed in and does not
    // follow bubbleRange, so a change to the constant needs a change to the wording.
    if (std::abs(*roll) > LevelTool::bubbleRange || std::abs(*pitch) > LevelTool::bubbleRange)
        column->addWidget(form_parts::smallMuted(QStringLiteral(
            "Tilted more than 10°, so the bubble sits at the edge. The numbers below still read the real angle.")));
    auto *bars = new QHBoxLayout;
    bars->addWidget(new LevelBar(QStringLiteral("Roll"), *roll), 1);
    bars->addWidget(new LevelBar(QStringLiteral("Pitch"), *pitch), 1);
    column->addLayout(bars);
    column->addWidget(form_parts::smallMuted(
        QStringLiteral("Roll is tilt to the left or right. Pitch is tilt toward or away from you.")));
    auto *buttons = new QHBoxLayout;
    auto *zero = new QPushButton(stockIcon(QStringLiteral("center_focus_strong")), QStringLiteral("Zero here"));
    zero->setObjectName(QStringLiteral("zeroHere"));
    setButtonVariant(zero, "outlined");
    connect(zero, &QPushButton::clicked, this, [this] { _tool->zero(); });
    auto *hold = new QPushButton(_tool->held() ? QStringLiteral("Resume") : QStringLiteral("Hold"));
    hold->setObjectName(QStringLiteral("hold"));
    // While held, the button keeps its default look and so stands out as the way to resume.
    if (!_tool->held())
        setButtonVariant(hold, "outlined");
    connect(hold, &QPushButton::clicked, this, [this] { _tool->toggleHold(); });
    buttons->addWidget(zero, 1);
    buttons->addWidget(hold, 1);
    column->addLayout(buttons);
    // Offered only while there is a zero to clear, so the row comes and goes with the rebuilds.
    if (_tool->hasZero()) {
        QPushButton *clear = listparts::textButton(QStringLiteral("Clear zero"));
        clear->setObjectName(QStringLiteral("clearZero"));
        connect(clear, &QPushButton::clicked, this, [this] { _tool->clearZero(); });
        column->addWidget(clear, 0, Qt::AlignLeft);
    }
    column->addWidget(new SectionHeader(QStringLiteral("Using it on the bow")));
    column->addWidget(new SectionNote(
        QStringLiteral("Second axis: bow on a jig or held plumb, phone flat on the sight bar (or upright against the "
                       "riser, whichever holds steadier), roll reads 0 when the housing is level. Third axis: tilt the "
                       "bow steeply up or down as if shooting a hill; pitch changes, roll must stay 0 -- adjust the "
                       "third-axis screw until it does. Stands and stakes: lay the phone on the target base. Each "
                       "orientation keeps its own zero.")));
}
