/*
 * Builds the page for one tuning step from a StepPageModel in a single pass of the constructor. It
 * stacks the title, side notes, history, photo section, answers and feedback into one column. The
 * code reads the step's stored entry by key and treats a missing key and an empty text as
 * different things. Nothing here changes the model: taps and photo picks go out through
 * StepPageActions, and widgets are not refreshed afterwards, so a changed entry or a started read
 * shows only on a newly built page.
 */
#include "features/tuning/ui/tuning_step_page.h"

#include "features/tuning/ui/tuning_parts.h"
#include "features/tuning/ui/yoke_tune_tracker.h"
#include "features/tuning/ui/tuning_diagrams.h"
#include "feedback/ui/disagree_button.h"
#include "help/ui/controls/help_controls.h"
#include "theme/ui/style_properties.h"
#include "widgets/flow_row.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/tap_keys.h"
#include "widgets/kit/analysis_progress.h"
#include "widgets/list_parts.h"
#include "widgets/photo_field.h"
#include "widgets/run_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace listparts;
using tuningparts::Callout;
using tuningsteps::resultKey;

namespace {

// Tells an absent key (nullopt) from one stored with empty text, which comes back as an empty
// string. Callers depend on this: a used suggestion is blanked rather than removed, so it is still
// present here, and they test isEmpty() themselves.
std::optional<QString> valueOf(const std::optional<StepEntry> &entry, const QString &key)
{
    if (!entry || !entry->contains(key))
        return std::nullopt;
    return entry->value(key);
}

// Folds stored empty text into nullopt. Removing a photo stores an empty string under its key, and
// without this step that would look like a photo with an empty path.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// An answer the user taps: a rounded frame, filled and bordered by its selection.
class AnswerFrame : public QFrame
{
public:
    AnswerFrame(const QString &name, const QString &label, bool selected, double radius, std::function<void()> onTap)
        : _onTap(std::move(onTap)), _radius(radius), _width(selected ? 2 : 1)
    {
        setObjectName(name);
        setProperty("selected", selected);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(label);
        // Taken by Tab and by click, and chosen by Enter or Space, as a button is.
        TapKeys::install(this, [this] { _onTap(); });
    }

protected:
    // Only stores the colours and asks for no repaint. Both subclasses call it in their
    // constructors, before the first paint; a call on a visible frame would need update() as well.
    void setColors(QColor fill, QColor border)
    {
        _fill = fill;
        _border = border;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_border, _width));
        p.setBrush(_fill);
        // A pen is centred on its path, so half its width would fall outside the widget and be
        // clipped. Moving the rectangle in by that half keeps the border whole: 1 pixel for the
        // selected width of 2, and 0.5 for the width of 1.
        const double inset = _width / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), _radius, _radius);
    }
    // Acts on release, not on press, so the user can drag off the answer to cancel. Qt sends the
    // release to the widget that was pressed even when the pointer has left it, which is why the
    // position is checked. The callback stays the last statement because the page may be replaced
    // in response to it.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
    }

private:
    std::function<void()> _onTap;
    QColor _fill;
    QColor _border;
    double _radius;
    double _width;
};

// One answer as a full-width tile.
class OptionTile : public AnswerFrame
{
public:
    OptionTile(const QString &label, bool selected, std::function<void()> onTap)
        : AnswerFrame(QStringLiteral("option-tile"), label, selected, 12, std::move(onTap))
    {
        const ColorScheme &s = schemeOf(this);
        setColors(selected ? color(s.secondaryContainer) : QColor(Qt::transparent),
                  selected ? color(s.primary) : color(s.outline));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        auto *text = new QLabel(label);
        text->setObjectName(QStringLiteral("option-label"));
        text->setWordWrap(true);
        // The selected tile is filled with secondaryContainer, so its text changes to the matching
        // onSecondaryContainer colour. An unselected tile is transparent and keeps the label's
        // normal colour.
        if (selected) {
            QFont font = text->font();
            font.setBold(true);
            text->setFont(font);
            text->setStyleSheet(QStringLiteral("color: %1;").arg(color(s.onSecondaryContainer).name()));
        }
        row->addWidget(text, 1);
        // The tick and the bold text mark the choice without relying on colour alone. The label's
        // stretch of 1 pushes the tick to the right edge.
        if (selected)
            row->addWidget(new StockIconBox(QStringLiteral("check"), 20, &ColorScheme::primary));
    }
};

// One answer drawn: a 92 wide card with the step's drawing over the label.
class DiagramCard : public AnswerFrame
{
public:
    DiagramCard(StepDiagram diagram, const QString &label, bool selected, std::function<void()> onTap)
        : AnswerFrame(QStringLiteral("option-card"), label, selected, 10, std::move(onTap))
    {
        // The fixed width must leave room for the drawing: 92 minus the two side margins of 5
        // gives 82, and the drawing is 80 wide. Change these numbers together.
        setFixedWidth(92);
        const ColorScheme &s = schemeOf(this);
        QColor fill = color(s.primaryContainer);
        // An unselected card keeps the same fill colour at zero opacity, so the page behind shows
        // through; selection only raises it to half.
        fill.setAlphaF(selected ? 0.5 : 0.0);
        setColors(fill, selected ? color(s.primary) : color(s.outline));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(5, 6, 5, 6);
        column->setSpacing(4);
        column->addWidget(new StepDiagramView(diagram, label, 80, selected), 0, Qt::AlignHCenter);
        auto *text = new QLabel(label);
        text->setObjectName(QStringLiteral("option-label"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QFont font = text->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        text->setFont(font);
        // Caps the label at two text lines plus 2 pixels, so a long answer cannot make its card
        // taller than that allows. With a line spacing of 14 the cap is 30 pixels. Text beyond it
        // is cut off, but the full label is still the card's accessible name.
        text->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 2);
        column->addWidget(text);
    }
};

QLabel *sectionHeading(const QString &text)
{
    QLabel *label = heading(text, 1.1);
    label->setObjectName(QStringLiteral("answer-heading"));
    return label;
}

} // namespace

TuningStepPage::TuningStepPage(const StepPageModel &model, StepPageActions actions, QWidget *parent)
    : QWidget(parent), _m(model), _actions(std::move(actions))
{
    setObjectName(QStringLiteral("step-page"));
    const ColorScheme &s = schemeOf(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    const QList<StepEntry> attempts = tuningsteps::attemptsOf(_m.entry);
    auto *titleRow = new QHBoxLayout;
    QLabel *title = heading(_m.step.title, 1.5);
    title->setObjectName(QStringLiteral("step-title"));
    titleRow->addWidget(title, 1);
    // The list holds the attempts before the current one, so the current number is its size plus
    // one: two earlier attempts give "Attempt 3". A first attempt has no chip.
    if (!attempts.isEmpty()) {
        auto *chip = new QLabel(QStringLiteral("Attempt ") + QString::number(attempts.size() + 1));
        chip->setObjectName(QStringLiteral("attempt-chip"));
        chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;")
                                .arg(color(s.secondaryContainer).name(), color(s.onSecondaryContainer).name()));
        titleRow->addWidget(chip, 0, Qt::AlignVCenter);
    }
    column->addLayout(titleRow);
    QLabel *question = bodyText(tuningsteps::_forThisDevice(_m.step.question));
    question->setObjectName(QStringLiteral("question"));
    column->addWidget(question);
    // The terms come from catalogStep, while the title and question shown above come from _m.step.
    // The two can be worded differently, so do not swap one for the other.
    column->addWidget(new TermsUsed(_m.catalogStep.title + QLatin1Char(' ') + _m.catalogStep.question));

    if (!_m.rightHanded && tuningsteps::stepMentionsSides(_m.step)) {
        auto *note = new Callout(color(s.tertiaryContainer), color(s.onTertiaryContainer), QStringLiteral("compare_arrows"));
        note->setObjectName(QStringLiteral("left-handed-note"));
        note->addText(QStringLiteral("You shoot left-handed. The left and right in this step are written for a "
                                     "right-handed shooter -- mirror them, both for what you see and for what to "
                                     "change."));
        column->addWidget(note);
    }
    if (_m.workflowId == QLatin1String("stabilizers") && _m.stabilizers) {
        QFrame *box = card(nullptr, 12, 4);
        box->setObjectName(QStringLiteral("stabilizer-card"));
        cardLayout(box)->addWidget(heading(_m.stabilizers->title, 1.05));
        for (const QString &line : _m.stabilizers->lines)
            cardLayout(box)->addWidget(bodyText(line));
        cardLayout(box)->addWidget(smallMuted(_m.stabilizers->closing));
        column->addWidget(box);
    }
    // The tracker needs a database, a stored bow id and a clock, and all three are dereferenced
    // here, so each is tested first. The bow must be tested before its id. The hasYoke step is
    // left out and can show the yoke note below instead.
    if (_m.workflowId == QLatin1String("yoke") && _m.bow && _m.bow->id && _m.step.id != QLatin1String("hasYoke")
        && _m.database && _m.clock)
        column->addWidget(new YokeTuneTracker(*_m.database, *_m.bow->id, *_m.clock));
    if (_m.step.id == QLatin1String("hasYoke") && _m.yokeNote) {
        auto *note = new Callout(color(s.tertiaryContainer), color(s.onTertiaryContainer));
        note->setObjectName(QStringLiteral("yoke-note"));
        note->addText(_m.yokeNote->heading, true);
        note->addText(_m.yokeNote->text);
        column->addWidget(note);
    }
    addHistory(column);
    // This flag decides the order of the rest of the page. A photo step shows the photo section,
    // which adds the feedback and the answer heading itself, and then the answers. Other steps
    // show the heading, the answers, an optional photo and then the feedback. Feedback is
    // therefore added in exactly one of two places, and a change to one branch must keep that.
    const bool photoStep = _m.step.tearPhoto || _m.step.photoHint.has_value();
    if (photoStep)
        addPhotoSection(column);
    else
        column->addWidget(sectionHeading(QStringLiteral("What did you see?")));
    addAnswers(column);
    // Excluding photo steps prevents a second photo field on the same page. A photo added here is
    // only stored through the set action; it does not go through photoChanged as the one in
    // addPhotoSection does.
    if (_m.step.hasPhoto && !photoStep) {
        column->addWidget(sectionHeading(QStringLiteral("Photo (optional)")));
        auto *field = new PhotoField(nonEmpty(valueOf(_m.entry, QStringLiteral("photo"))),
                                     {QString(MediaFolder::tuningPhotos), 130, 1600, std::nullopt});
        field->setObjectName(QStringLiteral("photo-field"));
        field->setFixedWidth(200);
        // A removed photo arrives as nullopt and is stored as an empty string, which nonEmpty
        // turns back into "no photo" on the next build.
        connect(field, &PhotoField::photoChanged, this, [this](const std::optional<QString> &photo) {
            _actions.set({{QStringLiteral("photo"), photo.value_or(QString())}});
        });
        // This callback holds its own copy of the set action instead of capturing the page, so it
        // does not depend on the page still existing when a picked photo arrives.
        field->setPickHolder(_actions.holder,
                             [set = _actions.set](const QString &stored) { set({{QStringLiteral("photo"), stored}}); });
        column->addWidget(field);
    }
    if (!photoStep)
        addFeedback(column);
}

// Shows at most one box. Attempts from this session win and return early; only without them does
// the result of an earlier session appear. With neither, nothing is added.
void TuningStepPage::addHistory(QVBoxLayout *column)
{
    const ColorScheme &s = schemeOf(this);
    const QList<StepEntry> attempts = tuningsteps::attemptsOf(_m.entry);
    if (!attempts.isEmpty()) {
        auto *box = new Callout(color(s.surfaceContainerHighest), color(s.onSurface), QStringLiteral("sync"));
        box->setObjectName(QStringLiteral("history"));
        box->addText(QStringLiteral("Earlier this session"), true);
        for (qsizetype i = 0; i < attempts.size(); ++i) {
            const StepEntry &a = attempts[i];
            // Gives a line such as "Attempt 1: " followed by the result, and then " -- " and the
            // reading if that key was stored. An attempt without a result leaves the part after
            // the colon empty.
            QString line = QStringLiteral("Attempt ") + QString::number(i + 1) + QStringLiteral(": ") + a.value(resultKey);
            if (a.contains(QStringLiteral("reading")))
                line += QStringLiteral(" -- ") + a.value(QStringLiteral("reading"));
            box->addText(line);
        }
        // Advice follows the last attempt in the list only, since that is the result the user is
        // now trying to improve. If that result has no advice, the heading is skipped along with
        // the text.
        if (const std::optional<QString> advice = _m.step.adviceFor(attempts.last().value(resultKey))) {
            box->addText(QStringLiteral("What to change"), true);
            box->addText(*advice);
        }
        column->addWidget(box);
        return;
    }
    if (_m.prior) {
        auto *box = new Callout(color(s.surfaceContainerHighest), color(s.onSurface), QStringLiteral("timeline"));
        box->setObjectName(QStringLiteral("last-time"));
        QString line = QStringLiteral("Last time (") + tuningsteps::sessionDate(_m.prior->startedAt) + QStringLiteral("): ")
                       + _m.prior->result;
        if (_m.prior->reading)
            line += QStringLiteral(" -- ") + *_m.prior->reading;
        box->addText(line);
        column->addWidget(box);
    }
}

// Serves both kinds of photo step: tear steps get their own wording and a tip about the arrow's
// vanes, other photo steps get general wording. The order is field, reading, suggestion,
// read-again button, feedback, and last the heading for the answers that the constructor adds
// next.
void TuningStepPage::addPhotoSection(QVBoxLayout *column)
{
    const bool tear = _m.step.tearPhoto;
    column->addWidget(sectionHeading(tear ? QStringLiteral("Photograph the tear") : QStringLiteral("Photograph it")));
    column->addWidget(bodyText(
        tear ? QStringLiteral("Take a photo or upload one -- the paper filling the frame, from the shooter's side. The "
                              "app finds the hole, measures the slit and picks the tear when it is sure; if it is not, "
                              "it suggests one and you confirm.")
             : QStringLiteral("Take a photo or upload one and the app reads it straight away. When it is sure it picks "
                              "the answer for you; if it is not, it suggests one and you confirm. You can always change "
                              "it below.")));
    if (tear) {
        const Fletching &f = _m.fletching;
        QString tip;
        // An unset count and a count below two are handled alike, by asking for the vane details.
        // With a count of 3 the choice passes to spins(), which selects between the curled-slit
        // text and the plain one. The count is dereferenced only after it is known to be set.
        if (!f.vaneCount || *f.vaneCount < 2)
            tip = QStringLiteral("Tip: set this arrow's vane count and style (tap Edit beside the Arrow picker on the "
                                 "Tuning screen) so the vane slits aren't mistaken for the tear.");
        else if (f.spins())
            tip = QStringLiteral("Reading for ") + f.summary() + QStringLiteral(": the small slits the vanes cut are "
                                                                               "expected, and ")
                  + f.vaneStyle.value_or(QString())
                  + QStringLiteral(" vanes spin the arrow so those slits curl -- the real tear is the one long cut.");
        else
            tip = QStringLiteral("Reading for ") + f.summary()
                  + QStringLiteral(": the small slits the vanes cut are expected and ignored -- only a clearly longer "
                                   "cut counts as a tear.");
        QLabel *label = smallMuted(tip);
        label->setObjectName(QStringLiteral("fletching-tip"));
        column->addWidget(label);
    }
    const std::optional<QString> photo = nonEmpty(valueOf(_m.entry, QStringLiteral("photo")));
    auto *field = new PhotoField(photo, {QString(MediaFolder::tuningPhotos), 220, 1600, std::nullopt});
    field->setObjectName(QStringLiteral("photo-field"));
    // Changes here go to the photoChanged action rather than to set, and a removal is passed on as
    // nullopt. The pick holder below gets a copy of the same action, so a photo arriving by either
    // route is handled the same way.
    connect(field, &PhotoField::photoChanged, this,
            [this](const std::optional<QString> &changed) { _actions.photoChanged(changed); });
    field->setPickHolder(_actions.holder, [changed = _actions.photoChanged](const QString &stored) { changed(stored); });
    auto *overlay =
        new AnalysisOverlay(field, tear ? QStringLiteral("Reading your tear…") : QStringLiteral("Reading your photo…"));
    overlay->setObjectName(QStringLiteral("photo-overlay"));
    overlay->setBusy(_m.reading);
    column->addWidget(overlay);

    const std::optional<QString> reading = valueOf(_m.entry, QStringLiteral("reading"));
    if (reading && !reading->isEmpty()) {
        auto *row = new QHBoxLayout;
        QLabel *text = bodyText(*reading);
        text->setObjectName(QStringLiteral("reading"));
        row->addWidget(text, 1);
        // The disagree button needs the record of the reading, so a reading text without a record
        // is shown alone. The photo goes along as a list of one path, or an empty list if there is
        // none.
        if (_m.record) {
            auto *disagree = new DisagreeButton(_m.record, photo ? QStringList{*photo} : QStringList{});
            disagree->setObjectName(QStringLiteral("disagree"));
            row->addWidget(disagree, 0, Qt::AlignTop);
        }
        column->addLayout(row);
    }
    const std::optional<QString> result = valueOf(_m.entry, resultKey);
    const std::optional<QString> suggest = valueOf(_m.entry, QStringLiteral("suggest"));
    // A suggestion is offered only while the entry has no result key at all, so it never competes
    // with an answer already chosen. The isEmpty() test skips a suggestion that was blanked after
    // use.
    if (!result && suggest && !suggest->isEmpty()) {
        auto *use = new QPushButton(stockIcon(QStringLiteral("check")),
                                    QStringLiteral("Use \"") + *suggest + QLatin1Char('"'));
        use->setObjectName(QStringLiteral("use-suggestion"));
        setButtonVariant(use, "elevated");
        // One patch stores the answer and blanks the suggestion, so the two cannot get out of
        // step. The text is copied into the lambda because the local it comes from is gone by the
        // time of the click.
        connect(use, &QPushButton::clicked, this, [this, chosen = *suggest] {
            _actions.set({{resultKey, chosen}, {QStringLiteral("suggest"), QString()}});
        });
        column->addWidget(use, 0, Qt::AlignLeft);
    }
    if (photo) {
        QPushButton *again = textButton(QStringLiteral("Read again"));
        again->setObjectName(QStringLiteral("read-again"));
        again->setIcon(stockIcon(QStringLiteral("tips_and_updates")));
        // It stays itself while the photo is read (a new page shows it at work): the
        // keys stay on it and a press then reads nothing.
        auto *run = new RunState(again, _m.timers);
        run->setRunning(_m.reading);
        connect(run, &RunState::run, this, [this] { _actions.readAgain(); });
        column->addWidget(again, 0, Qt::AlignLeft);
    }
    addFeedback(column);
    // Reads "Not right? pick the tear that matches" once a result exists, since the answers below
    // then serve as a correction, and "Or pick what you see" on a non-tear step that has none.
    const QString lead = result ? QStringLiteral("Not right? ") : QStringLiteral("Or ");
    column->addWidget(sectionHeading(
        lead + (tear ? QStringLiteral("pick the tear that matches") : QStringLiteral("pick what you see"))));
}

void TuningStepPage::addAnswers(QVBoxLayout *column)
{
    const std::optional<QString> result = valueOf(_m.entry, resultKey);
    // Makes one handler per answer. The option is captured by value because the loops below pass a
    // reference to their current item. The patch holds only the result, so choosing an answer
    // leaves the photo and reading keys out of it.
    const auto choose = [this](const QString &option) { return [this, option] { _actions.set({{resultKey, option}}); }; };
    // Steps without a drawing list full-width tiles; the others use cards that share rows. In
    // both, comparing the optional result with the option is false when there is no result, so no
    // answer is then marked.
    if (_m.step.diagram == StepDiagram::none) {
        auto *list = new QVBoxLayout;
        list->setSpacing(8);
        for (const QString &option : _m.step.options)
            list->addWidget(new OptionTile(option, result == option, choose(option)));
        column->addLayout(list);
        return;
    }
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("option-cards"));
    auto *flow = new FlowRow(holder, 8, 8);
    for (const QString &option : _m.step.options)
        flow->addWidget(new DiagramCard(_m.step.diagram, option, result == option, choose(option)));
    column->addWidget(holder);
}

// Adds nothing until a result is stored, so an unanswered step shows no advice, trend or tips.
// After that the advice box always appears, and the others only when they have content.
void TuningStepPage::addFeedback(QVBoxLayout *column)
{
    const std::optional<QString> result = valueOf(_m.entry, resultKey);
    if (!result)
        return;
    const ColorScheme &s = schemeOf(this);
    // A result without advice counts as good and gets the "nothing to change" box. A new answer
    // that calls for a change must therefore have advice in its step, or the page will tell the
    // user all is well.
    if (const std::optional<QString> advice = _m.step.adviceFor(*result)) {
        QColor tint(tuningparts::amber);
        // At 0.22 opacity the amber is only a light wash over the page, so the text keeps the
        // normal onSurface colour.
        tint.setAlphaF(0.22);
        auto *box = new Callout(tint, color(s.onSurface), QStringLiteral("build"));
        box->setObjectName(QStringLiteral("advice"));
        box->addText(*advice);
        column->addWidget(box);
    } else {
        auto *box = new Callout(color(s.primaryContainer), color(s.onPrimaryContainer), QStringLiteral("check"));
        box->setObjectName(QStringLiteral("advice"));
        box->addText(QStringLiteral("Good -- nothing to change here."));
        column->addWidget(box);
    }
    // The trend is worked out from the whole entry rather than from the current result alone. It
    // is a separate box and can follow either kind of advice.
    if (const std::optional<QString> trend = tuningsteps::_trendNote(_m.step, _m.entry)) {
        auto *box = new Callout(color(s.primaryContainer), color(s.onPrimaryContainer), QStringLiteral("show_chart"));
        box->setObjectName(QStringLiteral("trend"));
        box->addText(*trend);
        column->addWidget(box);
    }
    if (_m.bowTip) {
        auto *box = new Callout(color(s.tertiaryContainer), color(s.onTertiaryContainer));
        box->setObjectName(QStringLiteral("bow-tip"));
        box->addText(_m.bowTip->heading, true);
        box->addText(_m.bowTip->text);
        column->addWidget(box);
    }
    // Needs both the centershot step and a note in the model, so a note supplied with any other
    // step is not shown.
    if (_m.step.id == QLatin1String("centershot") && _m.centreShotNote) {
        auto *box = new Callout(color(s.tertiaryContainer), color(s.onTertiaryContainer));
        box->setObjectName(QStringLiteral("centre-shot-note"));
        box->addText(*_m.centreShotNote);
        column->addWidget(box);
    }
}
