/*
 * Builds a page with an animation card above a card of tappable steps, whose wording comes from
 * the fixed list in shotSteps. The open step is held in _expanded; a click or key press on a
 * StepRow calls toggle, which changes that value and has rebuildSteps recreate the step list from
 * it. Rows therefore keep no open or closed state of their own, and a step's position in the list
 * gives both its index in _expanded and the number on its badge. The animation sits in a separate
 * card, outside the layout that rebuildSteps empties.
 */
#include "features/coaching/ui/shot_sequence_screen.h"

#include "features/coaching/ui/shot_sequence_animation.h"
#include "features/practice/ui/player/practice_icons.h"
#include "features/practice/ui/practice_rows.h"
#include "features/tools/ui/tool_parts.h"
#include "help/ui/controls/help_controls.h"
#include "widgets/kit/kit_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

// Builds the list on the first call and returns the same one afterwards, so callers may hold
// references into it. Order matters: index 0 is shown as step 1, and moving an entry renumbers it.
// std::nullopt in the last field means the step shows no "Compound:" paragraph.
const QList<ShotStep> &shotSteps()
{
    static const QList<ShotStep> steps{
        {QStringLiteral("Stance"),
         QStringLiteral("Feet roughly shoulder-width, straddling the shooting line, weight balanced evenly."),
         QStringLiteral("Build the same stance every time -- an open or square stance both work, but pick one and repeat "
                        "it. Everything above the feet is easier to repeat when the base does not change."),
         std::nullopt},
        {QStringLiteral("Set"),
         QStringLiteral("Nock the arrow, set a relaxed bow-hand grip, set the draw hand or release aid."),
         QStringLiteral("Grip pressure runs through your hand bones, not a squeeze. A tense bow hand is a common source of "
                        "left-right torque (twist) on release."),
         QStringLiteral("On a release aid, set the same finger/wrist position on the trigger every time before the draw "
                        "starts, not after.")},
        {QStringLiteral("Draw"), QStringLiteral("Raise and draw using the back muscles, not just the arm."),
         QStringLiteral("Think about drawing the shoulder blade toward the spine rather than pulling with the bicep -- the "
                        "arm is along for the ride."),
         std::nullopt},
        {QStringLiteral("Anchor"),
         QStringLiteral("Settle to the same anchor point (face contact) every shot -- mouth corner, under the chin, or "
                        "where the release/peep places it."),
         QStringLiteral("Two or three consistent contact points (string to nose or lips, hand to jaw) beat one -- more "
                        "references, more repeatability."),
         std::nullopt},
        {QStringLiteral("Transfer & hold"),
         QStringLiteral("Relax the draw arm and hand, and shift the holding tension into the back."),
         QStringLiteral("This is the step lower-level programs skip, and it fixes many form faults. If your arm and hand do "
                        "the holding, they will end up doing the releasing too -- badly."),
         std::nullopt},
        {QStringLiteral("Aim"), QStringLiteral("Let the sight or point settle on target; do not fight to freeze it there."),
         QStringLiteral("A pin that floats in a small area is normal and fine -- chasing it to a dead stop usually adds "
                        "tension that shows up in the shot."),
         std::nullopt},
        {QStringLiteral("Expansion & release"),
         QStringLiteral("Keep very slightly increasing back tension through the shot until it releases."),
         QStringLiteral("The release should feel like a surprise, not a decision -- \"aim, and let the shot happen\" rather "
                        "than \"aim, then make it go.\""),
         QStringLiteral("Use back tension to fire your release aid -- do not punch the trigger. Keep your finger passive "
                        "while your back muscles pull the shot off.")},
        {QStringLiteral("Follow-through"),
         QStringLiteral("Stay in position after the shot -- draw hand continues back, bow arm stays up."),
         QStringLiteral("Dropping the bow arm or peeking at the target before the arrow arrives is a habit that quietly "
                        "costs groups; hold the finish until the arrow hits."),
         std::nullopt},
        {QStringLiteral("Call the shot"),
         QStringLiteral("Before moving, note where the pin or sight actually was at release."),
         QStringLiteral("A called shot that does not match where the arrow landed is a tuning or equipment question; a "
                        "called shot that does match is a form question. That distinction is most of what diagnoses a "
                        "miss."),
         std::nullopt},
    };
    return steps;
}

namespace {

// A round badge with the step's number.
class NumberBadge : public QWidget
{
public:
    explicit NumberBadge(int number) : _number(number) { setFixedSize(28, 28); }

protected:
    // Colours are looked up on each paint rather than stored, so a repaint after a theme change
    // picks up the new ones.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With no pen the circle is filled without an outline. Text is drawn with the pen, so a
        // real one has to be set again before drawText.
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(themeColors(this).secondaryContainer));
        p.drawEllipse(rect());
        p.setPen(rgba(themeColors(this).onSecondaryContainer));
        QFont font = p.font();
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.drawText(rect(), Qt::AlignCenter, QString::number(_number));
    }

private:
    int _number;
};

// A row that behaves like a button for both mouse and keyboard. The callback is invoked without a
// check, so it must not be empty.
class StepRow : public QWidget
{
public:
    explicit StepRow(std::function<void()> onTap) : _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        // Lets the row take focus by Tab as well as by click; without focus, keyPressEvent would
        // not be reached.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release and only inside the row, so a press can be abandoned by dragging away
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
    }
    // Keys other than Return, Enter and Space go to the base class, which leaves them unaccepted
    // so that a parent widget can still handle them.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            _onTap();
        else
            QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> _onTap;
};

// Plain text format stops QLabel from detecting markup, so characters such as < or & appear
// exactly as written.
QLabel *paragraph(const QString &text, bool muted)
{
    QLabel *label = tool_parts::text(text, muted, true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ShotSequenceScreen::ShotSequenceScreen(FrameTime time, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ShotSequenceScreen"));
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Shot sequence");
    bar.iconWidget = practiceIconLabel(QStringLiteral("self_improvement_outlined"));
    bar.showBackAtRoot = true;
    const tool_parts::PageFrame frame = tool_parts::makePage(this, bar);
    frame.column->addWidget(new TutorialCard(QStringLiteral("Shot sequence")));
    QFrame *animationCard = tool_parts::card();
    _animation = new ShotSequenceAnimation(time, 200);
    animationCard->layout()->addWidget(_animation);
    frame.column->addWidget(animationCard);
    QFrame *stepsCard = tool_parts::card();
    stepsCard->setObjectName(QStringLiteral("shotSteps"));
    // The cast is unchecked and relies on the card's layout being a QVBoxLayout. rebuildSteps
    // works through this pointer, so it has to be set before the call below.
    _steps = static_cast<QVBoxLayout *>(stepsCard->layout());
    frame.column->addWidget(stepsCard);
    rebuildSteps();
}

void ShotSequenceScreen::toggle(int index)
{
    // Choosing the open step closes it, and choosing another replaces it. With step 0 open,
    // toggle(2) opens index 2 and closes 0; a second toggle(2) leaves nothing open.
    _expanded = _expanded == index ? std::nullopt : std::optional<int>(index);
    rebuildSteps();
}

void ShotSequenceScreen::rebuildSteps()
{
    // The old rows go first, since everything below only appends to the layout.
    tool_parts::clear(_steps);
    const QList<ShotStep> &steps = shotSteps();
    for (int i = 0; i < steps.size(); ++i) {
        const ShotStep &step = steps[i];
        if (i > 0)
            _steps->addWidget(tool_parts::divider());
        // The index is captured by value because the row outlives the loop variable.
        auto *row = new StepRow([this, i] { toggle(i); });
        row->setObjectName(QStringLiteral("step%1").arg(i + 1));
        row->setAccessibleName(step.title);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 6, 0, 6);
        h->addWidget(new NumberBadge(i + 1), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel *title = tool_parts::text(step.title);
        tool_parts::styleText(title, 600);
        texts->addWidget(title);
        texts->addWidget(tool_parts::text(step.summary, true, true));
        // The stretch of 1 gives the texts all spare width, which keeps the chevron at the right
        // edge.
        h->addLayout(texts, 1);
        // An empty _expanded equals no index, so after a step is closed every row takes the short
        // path that ends at the continue below.
        const bool open = _expanded == i;
        auto *chevron = new QLabel;
        chevron->setPixmap(practiceIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more")).pixmap(20, 20));
        h->addWidget(chevron, 0, Qt::AlignVCenter);
        _steps->addWidget(row);
        if (!open)
            continue;
        auto *more = new QWidget;
        more->setObjectName(QStringLiteral("stepDetail"));
        auto *detail = new QVBoxLayout(more);
        // The left margin of 40 is wider than the 28 pixel badge, so the detail starts to the
        // right of it.
        detail->setContentsMargins(40, 0, 0, 6);
        detail->addWidget(paragraph(step.detail, false));
        if (step.compoundNote) {
            detail->addSpacing(6);
            QLabel *note = paragraph(QStringLiteral("Compound: ") + *step.compoundNote, true);
            note->setObjectName(QStringLiteral("compoundNote"));
            detail->addWidget(note);
        }
        // TermsUsed gets the step's texts as one string. The spaces keep the last word of one
        // field from running into the first word of the next, and a missing note adds nothing.
        detail->addWidget(new TermsUsed(step.summary + QLatin1Char(' ') + step.detail + QLatin1Char(' ')
                                        + step.compoundNote.value_or(QString())));
        _steps->addWidget(more);
    }
}
