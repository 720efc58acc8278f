/*
 * Shows the sight tape page: a preview column beside a scrolling form, with checks, marks and
 * ballistics tools at the form's end. Field edits go to SightTapeController, whose changed signal
 * leads to refresh(), which updates fields, buttons, preview and results in place. Style edits are
 * stored in ThemeSettings, whose signal calls the controller's styleChanged(). Where an edit
 * alters which fields exist, rebuildForm() has buildForm() make the form anew. Callbacks that may
 * outlive the screen hold a QPointer to it and test it first.
 */
#include "features/sight_tape/ui/sight_tape_screen.h"

#include "ballistics/fletching_drag.h"
#include "data/archer_repository.h"
#include "data/catalog/catalog_data.h"
#include "data/input_memory.h"
#include "data/profile_repository.h"
#include "features/sight_tape/dial_tape.h"
#include "features/sight_tape/tape_input.h"
#include "features/sight_tape/tape_pdf.h"
#include "features/sight_tape/tape_svg.h"
#include "features/sight_tape/ui/sight_tape_neighbours.h"
#include "features/sight_tape/ui/tape_preview.h"
#include "help/ui/controls/help_controls.h"
#include "platform/ui/desktop_print_service.h"
#include "platform/ui/desktop_share_sheet.h"
#include "settings/theme_settings.h"
#include "support/after_event.h"
#include "support/number_rules.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/box_layouts.h"
#include "widgets/brand_app_bar.h"
#include "widgets/expandable_section.h"
#include "widgets/field_grid.h"
#include "widgets/flow_row.h"
#include "widgets/form_controls.h"
#include "widgets/frame_pacer.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/kit/fletching_widgets.h"
#include "widgets/message_bar.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"
#include "widgets/rebuilt_part.h"
#include "widgets/run_state.h"
#include "widgets/typed_input.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The least width of the preview column beside the form, on a page at least
// `previewRoomyPageWidth` wide.
constexpr int previewColumnWidth = 168;
// previewScale() and sizePreviewColumn() both switch at this width, so the drawing scale and the
// column width change together.
constexpr int previewRoomyPageWidth = 600;
// On a roomy page the preview column takes this share of the page, up to the most width.
constexpr double previewPageShare = 0.22;
// With a share of 0.22 the limit is reached on a page about 1364 px wide; beyond that the column
// stays at 300.
constexpr int previewMostColumnWidth = 300;
// The column's width beyond the tape: 14 px either side of it and 16 for the scroll
// bar; a narrow page keeps 6 px either side, leaving its width to the form.
constexpr int previewColumnExtra = 28 + 16;
constexpr int previewNarrowColumnExtra = 12 + 16;

QLabel *muted(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    setStyleRole(label, "muted");
    return label;
}

// A row that wraps its items onto more lines in a narrow pane rather than widen the page.
QWidget *wrappingRow(const std::vector<QWidget *> &items)
{
    auto *row = new QWidget;
    auto *flow = new FlowRow(row, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget *item : items)
        flow->addWidget(item);
    return row;
}

// A row of checkable buttons, one chosen.
QWidget *segments(const QStringList &texts, int current, std::function<void(int)> pick)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A QButtonGroup is exclusive by default, so checking one button unchecks the others. The ids
    // given to it are the indexes of the texts, which is what pick receives.
    auto *group = new QButtonGroup(row);
    for (int i = 0; i < texts.size(); ++i) {
        auto *b = new QPushButton(texts[i]);
        b->setCheckable(true);
        b->setChecked(i == current);
        setButtonVariant(b, "segment");
        group->addButton(b, i);
        layout->addWidget(b);
    }
    QObject::connect(group, &QButtonGroup::idClicked, row, [pick, current](int id) {
        if (id != current)
            pick(id);
    });
    return row;
}

// A picker over fixed values that can't report an empty choice: the handler below drops it, so
// pick receives a real value. T must be comparable in the way OptionPickerField needs, and current
// should be one of the values, since that is how the picker finds its text.
template<class T>
QWidget *choice(const QString &label, const std::vector<T> &values, std::function<QString(const T &)> text,
                const T &current, std::function<void(const T &)> pick, const QString &helper = {},
                const QString &helpTerm = {})
{
    OptionPickerFieldBase::Options options;
    options.label = label;
    options.helper = helper;
    options.helpTerm = helpTerm;
    typename OptionPickerField<T>::Items items;
    items.options = values;
    items.labelOf = std::move(text);
    items.value = current;
    items.onChanged = [pick](const std::optional<T> &v) {
        if (v)
            pick(*v);
    };
    return new OptionPickerField<T>(options, std::move(items));
}

// A slider over [lo, hi] in `steps` divisions with its value written beside it.
QWidget *sliderRow(const QString &label, double lo, double hi, int steps, double shown, const QString &text,
                   std::function<void(double)> store)
{
    // A QSlider counts in whole steps, so the value is mapped to 0..steps and back. For the font,
    // 4 to 10 pt in 12 steps, 8 pt sits at (8 - 4) / 6 * 12 = 8, and position 8 gives 4 + 6 * 8 /
    // 12 = 8 pt again. The range must not be empty and steps must not be 0, as both are divided
    // by.
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, steps);
    // A stored value outside the range is shown at the nearest end and not changed by that: the
    // handlers are connected further down, so placing the slider stores nothing.
    slider->setValue(int(std::lround((std::clamp(shown, lo, hi) - lo) / (hi - lo) * steps)));
    auto *value = new QLabel(text);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(56);
    // A drag is stored once, when the handle is let go. Storing while it moves would write the
    // style and redraw the preview at each step.
    QObject::connect(slider, &QSlider::sliderReleased, slider, [slider, lo, hi, steps, store] {
        store(lo + (hi - lo) * slider->value() / steps);
    });
    // Covers keys, the mouse wheel and clicks on the groove, which move the value without a
    // release of the handle. While the handle is held this does nothing and leaves the storing to
    // the handler above.
    QObject::connect(slider, &QSlider::valueChanged, slider, [slider, lo, hi, steps, store] {
        if (!slider->isSliderDown())
            store(lo + (hi - lo) * slider->value() / steps);
    });
    return hbox({new QLabel(label), slider, value});
}

// The nearest multiple of step, halves away from zero: 7.26 with a step of 0.5 becomes 7.5. The
// step must not be 0.
double roundTo(double v, double step)
{
    return std::round(v / step) * step;
}

// The air at the device's position from the weather service.
class NoAirSource final : public TapeAirSource
{
public:
    void fetchAir(std::function<void(std::optional<TapeAir>)> done) override { done(std::nullopt); }
};

} // namespace

SightTapeScreen::SightTapeScreen(ServiceRegistry &services, TimerScheduler *timers, TapeAirSource *air,
                                 SightTapeNeighbours neighbours, QWidget *parent)
    : QWidget(parent), _services(services), _theme(services.get<ThemeSettings>()),
      _profiles(services.get<ProfileRepository>()), _archers(services.get<ArcherRepository>()),
      _neighbours(std::move(neighbours))
{
    // Timers and air source can be passed in; what is missing is made here and owned by the
    // screen. What is passed in stays the caller's and has to outlive the screen, since the
    // controller keeps using it.
    if (!timers) {
        _ownTimers = std::make_unique<QtTimerScheduler>();
        timers = _ownTimers.get();
    }
    _timers = timers;
    if (!air) {
        _ownAir = makeTapeAirSource();
        // May still be null after this, and the controller is then given a null source.
        air = _ownAir ? _ownAir.get() : nullptr;
    }
    fillDefaultNeighbours(_neighbours, services);
    // Every input of the screen is remembered as it changes: a quit drops none.
    markInputKept(this);

    // Messages can arrive late, such as after a weather lookup, so the message callback tests this
    // pointer. The other callbacks capture the screen directly, which holds because the screen
    // owns the controller that calls them.
    QPointer<SightTapeScreen> self(this);
    _controller = std::make_unique<SightTapeController>(SightTapeController::Services{
        *_timers, InputMemory::instance(), CatalogData::instance(), [this] { return _theme.tapeStyle(); },
        [this](const TapeStyle &s) { _theme.setTapeStyle(s); },
        [this] { return _archers.gear(); },
        [this] {
            // Custom components are looked up by the archer's stored id, so without an active
            // archer, or with one not yet saved, the list is empty.
            const std::optional<ArcherProfile> a = _archers.active();
            return a && a->id ? _archers.customComponentsFor(*a->id) : QList<CustomComponent>();
        },
        air, [self](const TapeMessage &m) {
            if (self)
                self->showMessage(m);
        }});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Sight tape");
    bar.icon = QStringLiteral("linear_scale");
    bar.helpKey = QStringLiteral("Sight tape");
    bar.tutorialKey = QStringLiteral("Sight tape");
    layout->addWidget(new BrandAppBar(bar));
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(body, 1);
    _previewScroll = new QScrollArea;
    _previewScroll->setWidgetResizable(true);
    _previewScroll->setFrameShape(QFrame::NoFrame);
    _previewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(_previewScroll);
    _formScroll = new QScrollArea;
    _formScroll->setWidgetResizable(true);
    _formScroll->setFrameShape(QFrame::NoFrame);
    // The form takes the stretch; the preview column gets a fixed width from sizePreviewColumn().
    body->addWidget(_formScroll, 1);

    const std::optional<ArcherProfile> archer = _archers.active();
    std::optional<BowProfile> bow;
    std::optional<ArrowProfile> arrow;
    if (archer) {
        bow = _profiles.bowById(archer->activeBowId);
        arrow = _profiles.arrowById(archer->activeArrowId);
    }
    // Done before the signals below are connected, so loading the bow and the arrow can't call
    // refresh() while the form and its results layout do not exist yet.
    _controller->open(bow, arrow);

    // A style change takes the way through the controller and not straight to refresh(), so the
    // controller can react to the new style before the page is redrawn.
    connect(&_theme, &ThemeSettings::changed, this, [this] { _controller->styleChanged(); });
    connect(_controller.get(), &SightTapeController::changed, this, &SightTapeScreen::refresh);
    // A store may change under a handler of the form (Save writes a tape).
    connect(&_profiles, &ProfileRepository::changed, this, &SightTapeScreen::rebuildForm);
    connect(&_archers, &ArcherRepository::changed, this, &SightTapeScreen::rebuildForm);
    // The same keys that the ballistics tools panel writes on each edit, read back once here. From
    // then on _panelInputs is the copy that a rebuilt panel starts from.
    _panelInputs.cutDistance = InputMemory::instance().initialText(QStringLiteral("ballistics.cutDistance"), "40");
    _panelInputs.cutAngle = InputMemory::instance().initialText(QStringLiteral("ballistics.cutAngle"), "20");
    _panelInputs.windSpeed = InputMemory::instance().initialText(QStringLiteral("ballistics.windSpeed"), "10");
    // Without a stored clock the wind comes from 3, the archer's right.
    _panelInputs.clock = InputMemory::instance().getDouble(QStringLiteral("ballistics.clock")).value_or(3);
    _panelInputs.todayDa = InputMemory::instance().initialText(QStringLiteral("ballistics.todayDa"));
    _panelInputs.zoneSize = InputMemory::instance().initialText(QStringLiteral("ballistics.zoneSize"));
    _panelInputs.pins =
        InputMemory::instance().initialText(QStringLiteral("ballistics.pins"), QStringLiteral("20, 30, 40, 50, 60"));
    _form = new RebuiltPart([this] { return buildForm(); });
    _formScroll->setWidget(_form);
    refresh();
}

SightTapeScreen::~SightTapeScreen()
{
    // The controller is closed while the screen is still whole, because its callbacks read the
    // theme, the archers and this object.
    _controller->close();
    // Members are destroyed after this body, so the link is cut here; a late changed signal would
    // otherwise call refresh() on a screen that is being taken apart.
    disconnect(_controller.get(), nullptr, this, nullptr);
}

TapeStyle SightTapeScreen::style() const
{
    return _theme.tapeStyle();
}

// Stores the whole style. Handlers therefore start from a fresh style(), change one part and store
// the result; working from a copy taken when the form was built would undo edits made since.
void SightTapeScreen::setStyle(const TapeStyle &style)
{
    _theme.setTapeStyle(style);
}

// Returns null when the present form has no such field: the wheel turns exist only for a dial
// sight, and the calibration fields only while their method is chosen. The pointer is good until
// the next rebuild of the form.
NumberField *SightTapeScreen::field(TapeField f) const
{
    const auto it = _fields.find(f);
    return it == _fields.end() ? nullptr : it->second;
}

// Finds the first button below this screen whose text matches exactly, so with two equal texts the
// order of the children decides.
QPushButton *SightTapeScreen::button(const QString &text) const
{
    for (QPushButton *b : findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

void SightTapeScreen::showMessage(const TapeMessage &m)
{
    // Drops messages for a screen that has never had a window. One that was shown before and is
    // now hidden still gets its message.
    if (!isVisible() && !testAttribute(Qt::WA_WState_Created))
        return;
    std::optional<MessageAction> action;
    if (m.action) {
        QPointer<SightTapeScreen> self(this);
        // The message bar can stay up after the archer has left the page, so its action runs only
        // while the screen exists and is visible.
        action = MessageAction{m.actionLabel, [self, run = m.action] {
                                   if (self && self->isVisible())
                                       run();
                               }};
    }
    showMessageBar(this, m.text, m.durationMs, action);
}

// Makes the form's field for one controller value and enters it in _fields, through which
// refresh() later writes back. A field may be used once per form, as a second call for the same
// value would take over the entry and the first widget would no longer be updated.
QWidget *SightTapeScreen::numberField(TapeField f, const QString &helpTerm)
{
    const TapeFieldInfo &info = tapeFieldInfo(f);
    NumberFieldOptions o;
    // On a dial sight the archer measures the gap on the tape instead of the pin's travel, so the
    // same value gets another label.
    o.label = f == TapeField::calTravel && style().form == SightForm::wheel ? QStringLiteral("Tape gap") : info.label;
    o.unit = _controller->unitOf(f);
    // Whether the speed must be filled in depends on the controller's state; for the other fields
    // it is a fixed property of the field.
    o.required = f == TapeField::speed ? _controller->speedRequired() : info.required;
    o.min = info.min;
    o.max = info.max;
    o.helpTerm = helpTerm;
    if (f == TapeField::wheelTurns)
        o.helper = QStringLiteral("Turns the wheel takes to move the pin 1 in, such as 0.43.");
    auto *field = new NumberField(o);
    // The text goes in before the handler is connected, so filling a new form does not reach the
    // controller as an edit.
    field->setText(_controller->text(f));
    connect(field, &NumberField::edited, this, [this, f](const QString &text) { _controller->setText(f, text); });
    _fields[f] = field;
    return field;
}

void SightTapeScreen::buildFormForTest()
{
    // Rebuilds at once, so a test can look at the new widgets straight after the call.
    _form->rebuildNow();
}

void SightTapeScreen::rebuildForm()
{
    // Handlers inside the form call this while their own widget is still sending its signal, so it
    // asks for a later rebuild and not for the immediate one: deleting the sender in the middle of
    // its signal would crash.
    _form->rebuildSoon();
}

QWidget *SightTapeScreen::buildForm()
{
    // Keeps refresh() out while the form is half built, when the results layout and parts of the
    // field list still belong to the old form or to none.
    _building = true;
    // Both lists hold plain pointers into the previous form, which goes away with the rebuild, so
    // they must be emptied before new widgets are entered.
    _fields.clear();
    _outputs.clear();
    // The new results area starts empty. Forgetting the shown tape makes the next refresh() see a
    // difference when there is a tape and fill the area again.
    _shownTape.reset();
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 12, 16, 24);
    layout->setSpacing(12);
    layout->addWidget(new TutorialCard(QStringLiteral("Sight tape")));
    // The missing gear is judged by what the controller has loaded, and a null return means no tip
    // is due, so no gap is left in the layout.
    if (QWidget *gear = makeGearNeededCard(_services, !_controller->bow(), !_controller->arrowId()))
        layout->addWidget(gear);
    layout->addWidget(equipmentSection());
    layout->addWidget(ballisticsSection());
    layout->addWidget(rangeSection());
    layout->addWidget(sightNumbersSection());
    layout->addWidget(calibrationSection());
    layout->addWidget(sizeSection());
    layout->addWidget(marksSection());
    layout->addWidget(shadingSection());
    layout->addWidget(outputSection());
    // The results sit in a host of their own, so rebuildResults() can replace them without
    // touching the fields above.
    _resultsHost = new QWidget;
    _results = new QVBoxLayout(_resultsHost);
    _results->setContentsMargins(0, 0, 0, 0);
    _results->setSpacing(12);
    layout->addWidget(_resultsHost);
    layout->addStretch(1);
    // Records what this form was built for. refresh() compares with it: a change between slider
    // and dial needs a new form, another style change only new results.
    _shownStyle = style();
    _shownDial = _shownStyle.form == SightForm::wheel;
    _building = false;
    // The first build is refreshed by the constructor, once the form is in place.
    if (_form)
        refresh();
    return form;
}

// Brings the page in line with the controller and the style without rebuilding the form. It runs
// after each change the controller reports, so widgets that are already right are left alone where
// the archer may be working in them.
void SightTapeScreen::refresh()
{
    if (_building)
        return;
    const TapeStyle now = style();
    // A dial form has fields that a slider form lacks, so the difference can't be patched in
    // place. It stops here because the rebuild ends with a refresh() of its own.
    if ((now.form == SightForm::wheel) != _shownDial) {
        rebuildForm();
        return;
    }
    for (auto &[f, field] : _fields) {
        // Writes only where the text differs. The field being typed in already equals the
        // controller's text, and setting it again could move the cursor; texts the controller
        // changed itself, as in a unit switch, do get through.
        if (field->text() != _controller->text(f))
            field->setText(_controller->text(f));
    }
    const bool hasTape = _controller->tape().has_value();
    for (QPushButton *b : _outputs) {
        // All outputs need a tape, so without one the whole row is disabled.
        b->setEnabled(hasTape);
        // Only Print and Share PDF were given a RunState. While busy, the comparison picks the one
        // that was pressed: with _sharing false, "Print" gives false == false and runs, "Share
        // PDF" gives true == false and does not.
        if (RunState *run = RunState::of(b))
            run->setRunning(_busy && (b->text() == QLatin1String("Share PDF")) == _sharing);
    }
    if (_busyLabel)
        _busyLabel->setVisible(_busy);
    rebuildPreview();
    // The results hold the ballistics tools with their own input fields, so they are rebuilt only
    // when the tape or the style has changed. Rebuilding on each call would take the focus from
    // those fields.
    if (_shownTape != _controller->tape() || !(_shownStyle == now)) {
        _shownTape = _controller->tape();
        _shownStyle = now;
        rebuildResults();
    }
}

double SightTapeScreen::previewScale() const
{
    // The numbers stay readable at every page width; a roomy page gives the tape a
    // share of its width, so that the preview grows with the page.
    const TapeStyle s = style().forRendering();
    const double readable = TapePreview::readablePxPerIn(s);
    // The width test also guards the division further down: a style without a positive width gets
    // the readable scale.
    if (width() < previewRoomyPageWidth || s.widthIn <= 0)
        return readable;
    // On a 1000 px page the column is 220 px; less 44 beside the tape and 4 of allowance, 172 px
    // are left, so a tape 0.5 in wide is drawn at 344 px per inch. The readable scale wins when it
    // is larger.
    const double column = std::min(width() * previewPageShare, double(previewMostColumnWidth));
    return std::max(readable, (column - previewColumnExtra - 4) / s.widthIn);
}

// Gives the preview column the width its tape needs at the present scale. It is called on a resize
// and before the preview is rebuilt, so the column fits before the viewport is measured for the
// drawing.
void SightTapeScreen::sizePreviewColumn()
{
    const double scale = previewScale();
    // Where the page has room, the column is wider than a narrow tape, so that the tape
    // stands clear of the form and the note shown before there is a tape reads in
    // whole words; a narrow page keeps its width for the form.
    const bool roomy = width() >= previewRoomyPageWidth;
    // The tape's width in pixels with its 4 px allowance, which is set at the default scale and
    // grows with the present one, and then the margins. The column does not fall below 92 px,
    // however narrow the tape is.
    const int tape = std::max(76 + 16, int(std::ceil((style().forRendering().widthIn * TapePreview::defaultPxPerIn + 4)
                                                     * scale / TapePreview::defaultPxPerIn))
                                           + (roomy ? previewColumnExtra : previewNarrowColumnExtra));
    const int wanted = roomy ? std::max(tape, previewColumnWidth) : tape;
    // Setting a width starts a new layout pass, so nothing is set when the width is already right.
    // The minimum is tested as well, because a column can have the wanted width for the moment
    // without being fixed to it.
    if (_previewScroll->width() != wanted || _previewScroll->minimumWidth() != wanted)
        _previewScroll->setFixedWidth(wanted);
}

void SightTapeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizePreviewColumn();
    // A preview drawn for another page width is drawn again at the scale this one gives.
    const auto *shown = _previewHost ? _previewHost->findChild<TapePreview *>() : nullptr;
    // No TapePreview is found while the column shows its note, and a note needs no new scale. The
    // flag lets one redraw wait at a time, so a window dragged by its edge does not queue one for
    // each resize event.
    if (shown && !qFuzzyCompare(shown->pxPerIn(), previewScale()) && !_previewRescaleQueued) {
        _previewRescaleQueued = true;
        // The redraw replaces widgets, so it is put off until the resize is over. With the screen
        // as context object, Qt drops the queued call if the screen is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                _previewRescaleQueued = false;
                rebuildPreview();
            },
            Qt::QueuedConnection);
    }
}

// Builds the column's content from scratch: the drawn tape, or a note that says why there is none.
// It runs on each refresh() and after a change of scale.
void SightTapeScreen::rebuildPreview()
{
    const TapeStyle s = style();
    sizePreviewColumn();
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 12, 0, 12);
    if (!_controller->tape()) {
        // The controller's own reason for having no tape comes first; the general hint is for when
        // it has none to give.
        auto *message = muted(_controller->stopMessage().value_or(
            QStringLiteral("Enter your speed and sight measurements to see the tape.")));
        message->setAlignment(Qt::AlignCenter);
        layout->addWidget(message, 1);
    } else {
        TapeLayout tapeLayout = _controller->layout(*_controller->tape(), s);
        const double scale = previewScale();
        const double height = std::max(0, _previewScroll->viewport()->height());
        // The travel, in inches, that would fill the visible column: the viewport less the two 12
        // px margins, less the header and 0.36 in. With 624 px at 100 px per inch and a header of
        // 0.24 in that is 6 - 0.6 = 5.4 in.
        const double room = (height - 24) / scale - (tapeLayout.headerIn() + 0.36);
        // A tape shorter than the column is stretched to fill it, and a longer one keeps its
        // length and scrolls. The test for positive travel also guards the division below.
        if (tapeLayout.travelIn() > 0 && room > tapeLayout.travelIn()) {
            std::vector<TapeMark> stretched = tapeLayout.marks();
            // All marks get the same factor, so their proportions stay true: 2.7 in of travel in
            // 5.4 in of room doubles each one. This touches only the copy for the preview; print,
            // label and engraver output ask the controller for a layout of their own.
            for (TapeMark &m : stretched)
                m.markIn *= room / tapeLayout.travelIn();
            tapeLayout = tapeLayout.copyWith(stretched);
        }
        layout->addWidget(new TapePreview(tapeLayout, scale), 0, Qt::AlignHCenter | Qt::AlignTop);
        layout->addStretch(1);
    }
    // The scroll area takes ownership of the new host and deletes the old one, so _previewHost
    // must be moved on at once or resizeEvent() would search a deleted widget.
    _previewScroll->setWidget(host);
    _previewHost = host;
}

QWidget *SightTapeScreen::equipmentSection()
{
    SightTapeController &c = *_controller;
    const QList<BowProfile> bows = _profiles.bows();
    // The id 0 stands for manual entry in the bow, arrow and sight lists, since the picker needs a
    // value for that row too. The handlers turn it back into "none".
    std::vector<qint64> bowIds{0};
    for (const BowProfile &b : bows)
        bowIds.push_back(b.id.value_or(0));
    auto bowText = [this, bows](const qint64 &id) {
        if (id == 0)
            return bows.isEmpty() ? QStringLiteral("Manual entry (add a bow to your profile)")
                                  : QStringLiteral("Manual entry");
        // The name is looked up at the moment it is shown, so an edited bow shows its new name and
        // one that has been deleted reads as manual entry.
        const std::optional<BowProfile> b = _profiles.bowById(id);
        return b ? b->displayName() : QStringLiteral("Manual entry");
    };
    OptionPickerFieldBase::Options bowOptions;
    bowOptions.label = QStringLiteral("Bow profile");
    OptionPickerField<qint64>::Items bowItems;
    bowItems.options = bowIds;
    bowItems.labelOf = bowText;
    bowItems.value = c.bowId().value_or(0);
    bowItems.onChanged = [this](const std::optional<qint64> &id) {
        // An empty choice and the 0 of manual entry both give the controller no bow; the test of
        // the value keeps 0 from being looked up as an id.
        _controller->pickBow(id && *id ? _profiles.bowById(*id) : std::nullopt);
        rebuildForm();
    };
    bowItems.addLabel = QStringLiteral("Add a new bow...");
    // The picker's own callback is passed on to the add page, which calls it with the id of the
    // new bow.
    bowItems.onAdd = [this](std::function<void(const qint64 &)> added) { _neighbours.addBow(this, std::move(added)); };
    bowItems.owner = this;
    auto *bowField = new OptionPickerField<qint64>(bowOptions, std::move(bowItems));

    const QList<ArrowProfile> arrows = _profiles.arrows();
    std::vector<qint64> arrowIds{0};
    for (const ArrowProfile &a : arrows)
        arrowIds.push_back(a.id.value_or(0));
    OptionPickerFieldBase::Options arrowOptions;
    arrowOptions.label = QStringLiteral("Arrow profile");
    OptionPickerField<qint64>::Items arrowItems;
    arrowItems.options = arrowIds;
    arrowItems.labelOf = [this, arrows](const qint64 &id) {
        if (id == 0)
            return arrows.isEmpty() ? QStringLiteral("Manual entry (add an arrow to your profile)")
                                    : QStringLiteral("Manual entry");
        const std::optional<ArrowProfile> a = _profiles.arrowById(id);
        return a ? a->name : QStringLiteral("Manual entry");
    };
    arrowItems.value = c.arrowId().value_or(0);
    arrowItems.onChanged = [this](const std::optional<qint64> &id) {
        // As with the bow, no choice and manual entry both leave the controller without an arrow.
        _controller->pickArrow(id && *id ? _profiles.arrowById(*id) : std::nullopt);
        rebuildForm();
    };
    arrowItems.addLabel = QStringLiteral("Add a new arrow...");
    arrowItems.onAdd = [this](std::function<void(const qint64 &)> added) {
        _neighbours.addArrow(this, std::move(added));
    };
    arrowItems.owner = this;
    auto *arrowField = new OptionPickerField<qint64>(arrowOptions, std::move(arrowItems));

    std::vector<qint64> sightIds{0};
    QList<GearItem> sights;
    for (const GearItem &g : _archers.gear()) {
        // Gear without an id is left out, because the picker and the controller refer to a sight
        // by its id.
        if (g.category == QLatin1String("Sight") && g.id) {
            sightIds.push_back(*g.id);
            sights.append(g);
        }
    }
    // Holds its own copy of the list, because the picker's handlers call it long after this method
    // has returned.
    auto sightOf = [sights](qint64 id) -> std::optional<GearItem> {
        for (const GearItem &g : sights) {
            if (g.id == id)
                return g;
        }
        return std::nullopt;
    };
    // Empty when no sight is chosen and also when the chosen one is no longer among the gear; the
    // picker then shows the manual entry.
    const std::optional<GearItem> sight = c.sightId() ? sightOf(*c.sightId()) : std::nullopt;
    QString caption = QStringLiteral("Picking one sets the tape width to fit it");
    if (sight) {
        // The caption tells the archer whether the width was found for this sight or has to be set
        // by hand under Size and type.
        const std::optional<double> w = c.tapeWidthFor(*sight);
        caption = w ? QStringLiteral("Tape width %1 in, from our list").arg(fmt(*w, 2))
                    : QStringLiteral("This sight's tape width isn't in our list. Set it under Size and type.");
    }
    QWidget *sightField = choice<qint64>(
        QStringLiteral("Sight"), sightIds,
        [sightOf](const qint64 &id) {
            const std::optional<GearItem> g = id ? sightOf(id) : std::nullopt;
            return g ? (g->brand + QLatin1Char(' ') + g->model).trimmed() : QStringLiteral("None / manual width");
        },
        sight ? *sight->id : 0,
        [this, sightOf](const qint64 &id) {
            // The caption above is fixed when the form is built, so a new sight needs a new form
            // to show its own width.
            _controller->pickSight(id ? sightOf(id) : std::nullopt);
            rebuildForm();
        },
        caption, QStringLiteral("sight tape"));
    return new CollapsibleSection(QStringLiteral("Equipment"), QStringLiteral("Bow, arrow and sight"),
                                  {bowField, arrowField, sightField}, true);
}

QWidget *SightTapeScreen::ballisticsSection()
{
    auto *speedFromRating = new QPushButton(QStringLiteral("Speed from bow rating"));
    setButtonVariant(speedFromRating, "text");
    connect(speedFromRating, &QPushButton::clicked, this, [this] {
        // Stays empty without a bow or without a catalogue entry for it. The controller is called
        // all the same and has to deal with a missing rating.
        std::optional<double> rated;
        if (const std::optional<BowProfile> &bow = _controller->bow()) {
            if (const std::optional<CatalogBow> entry = CatalogData::instance().catalogById(bow->catalogId))
                rated = entry->speedFps;
        }
        _controller->estimateSpeedFromRating(rated);
    });
    auto *weather = new QPushButton(QStringLiteral("Altitude from weather"));
    setButtonVariant(weather, "text");
    connect(weather, &QPushButton::clicked, this, [this] { _controller->pullWeatherDensityAltitude(); });
    std::vector<QWidget *> children{
        new FieldGrid({numberField(TapeField::speed, "speed"), numberField(TapeField::densityAlt, "density altitude")},
                      156),
        wrappingRow({speedFromRating, weather}),
        new HelpHint(QStringLiteral("No chronograph yet? \"Speed from bow rating\" gives a starting figure from the bow's "
                                    "rated speed, your draw length and weight and the arrow's weight. Density altitude "
                                    "says how thin the air is: \"Altitude from weather\" fills it in for where you are "
                                    "now.")),
        new FieldGrid({numberField(TapeField::arrowWeight, "grain"),
                       numberField(TapeField::arrowDiameter, "shaft diameter")},
                      156),
        new FieldGrid({numberField(TapeField::sightRadius, "sight radius"),
                       numberField(TapeField::peepHeight, "peep height")},
                      156),
        new HelpHint(QStringLiteral("Measure both at full draw, to the nearest 1/8 in. They set the scale of the tape. "
                                    "Sight radius: from the middle of the peep, level, to the pin or scope, with your "
                                    "sight set for 40 yards. Peep height: from the middle of the peep straight down to "
                                    "the middle of the arrow."))};
    // The guide measures a stored bow, so the button is offered only when one is loaded.
    if (const std::optional<BowProfile> &bow = _controller->bow()) {
        auto *measure = new QPushButton(QStringLiteral("Show me on the bow"));
        setButtonVariant(measure, "text");
        connect(measure, &QPushButton::clicked, this, [this, id = bow->id.value_or(0)] {
            // The bow as it was before the guide opens. The callback compares it with the stored
            // bow afterwards to find out what was measured.
            const std::optional<BowProfile> before = _profiles.bowById(id);
            QPointer<SightTapeScreen> self(this);
            _neighbours.measureOnBow(this, id, [self, before, id] {
                // The guide may be closed after this screen is gone, or the bow deleted meanwhile;
                // either way there is nothing to fill in.
                const std::optional<BowProfile> after = self ? self->_profiles.bowById(id) : std::nullopt;
                if (!self || !before || !after)
                    return;
                const std::pair<TapeField, std::pair<double, double>> changes[] = {
                    {TapeField::sightRadius, {before->sightRadiusIn, after->sightRadiusIn}},
                    {TapeField::peepHeight, {before->peepHeightIn, after->peepHeightIn}},
                    {TapeField::drawLength, {before->drawLengthIn, after->drawLengthIn}}};
                for (const auto &[f, values] : changes) {
                    // Only measurements that changed and are above zero are taken over. If the
                    // guide turns a sight radius of 30 into 30.5, that field is filled, while a
                    // peep height the guide left alone keeps whatever was typed here. Draw length
                    // gets one decimal, the other two get two.
                    if (values.second != values.first && values.second > 0)
                        self->_controller->setText(f, fmt(values.second, f == TapeField::drawLength ? 1 : 2));
                }
            });
        });
        children.push_back(measure);
    }
    children.push_back(new FieldGrid(
        {numberField(TapeField::drawLength, "draw length"), numberField(TapeField::arrowLength, "arrow length")}, 156));
    // A fletching is identified by its description, which serves as the option's value, as its
    // text and as what the controller is given.
    std::vector<QString> fletchings;
    for (const FletchingDrag &d : fletchingDragCoefficients())
        fletchings.push_back(d.description);
    children.push_back(hbox({choice<QString>(
                                QStringLiteral("Fletching"), fletchings, [](const QString &s) { return s; },
                                _controller->fletching(), [this](const QString &s) { _controller->pickFletching(s); }),
                            new HelpTip(QStringLiteral("fletching profile")),
                            new FletchingDiagram(_controller->fletching(), 32)}));
    children.push_back(new HelpHint(
        QStringLiteral("Draw length and arrow length are optional and are saved with the tape. Fletching sets a typical "
                       "air drag; the calibration below replaces it with your real figure. If you do not know your "
                       "density altitude, your elevation is a fair guess: hotter air raises it, colder air lowers it.")));
    return new CollapsibleSection(QStringLiteral("Ballistics"),
                                  QStringLiteral("Speed, air and the measurements that scale the tape"), children, true);
}

QWidget *SightTapeScreen::rangeSection()
{
    const QString u = _controller->unitLabel();
    QWidget *unit = segments({QStringLiteral("Yards"), QStringLiteral("Meters")}, _controller->metric() ? 1 : 0,
                             [this](int i) {
                                 // The controller converts the values; the rebuild is needed
                                 // because the unit labels are set when the fields are made.
                                 _controller->switchUnit(i ? DistanceUnit::meters : DistanceUnit::yards);
                                 rebuildForm();
                             });
    auto *close = new QLineEdit(TapeInput::distancesText(style().shortRange));
    close->setPlaceholderText(QStringLiteral("5, 10"));
    connect(close, &QLineEdit::textEdited, this, [this](const QString &text) {
        const double zero = parseNum(_controller->text(TapeField::zeroDistance), 0);
        std::vector<double> kept;
        // Only marks closer than the zero are kept: with a zero of 20, "5, 10, 25" stores 5 and
        // 10. The typed text stays as it is. A zero field that holds no number counts as 0, and
        // then no positive distance is kept.
        for (double d : TapeInput::distances(text)) {
            if (d < zero)
                kept.push_back(d);
        }
        TapeStyle s = style();
        s.shortRange = kept;
        setStyle(s);
    });
    close->setObjectName(QStringLiteral("closeMarks"));
    auto *closeRow = new QWidget;
    auto *closeLine = new QHBoxLayout(closeRow);
    closeLine->setContentsMargins(0, 0, 0, 0);
    closeLine->addWidget(close, 1);
    closeLine->addWidget(new QLabel(u));
    QWidget *closeField =
        vbox({new QLabel(QStringLiteral("Close marks")), closeRow, muted(QStringLiteral("Closer than your zero"))}, 4);
    return new CollapsibleSection(
        QStringLiteral("Tape range"), QStringLiteral("Zero, farthest distance and how often to mark"),
        {unit,
         new FieldGrid({numberField(TapeField::zeroDistance, "zero distance"),
                        numberField(TapeField::maxDistance, "max distance"), numberField(TapeField::step, "mark every")},
                       130),
         new FieldGrid({numberField(TapeField::switchAt, "switch to ones"), closeField}, 260),
         muted(QStringLiteral("Zero is the distance your sight is set at with no adjustment; the other marks are measured "
                              "from it. The tape runs from zero out to Farthest, and \"Mark every\" sets the gap between "
                              "marks. \"A mark every 1, from\" puts a mark at every %1 from that distance out, which "
                              "suits long shots in one-%1 steps. Close-range marks are extra marks for shots closer "
                              "than your zero. Switching between yards and meters converts these boxes for you; sight "
                              "radius and peep height stay in inches.")
                   .arg(u))});
}

QWidget *SightTapeScreen::sightNumbersSection()
{
    auto *clicks = new QCheckBox(QStringLiteral("Sight counts in clicks"));
    clicks->setChecked(_controller->clickNotation());
    connect(clicks, &QCheckBox::toggled, this, [this](bool on) { _controller->setClickNotation(on); });
    // The sight number at zero is where the marks table starts counting. If the controller has no
    // scale from these fields, the table shows inches alone.
    return new CollapsibleSection(
        QStringLiteral("Sight numbers"), QStringLiteral("Show the number to set on your sight"),
        {new FieldGrid({numberField(TapeField::zeroMark, "sight number at zero"),
                        numberField(TapeField::markPitch, "sight marks per inch"),
                        numberField(TapeField::markDivisions, "sight divisions")},
                       190),
         clicks,
         muted(QStringLiteral("Turn on if the numbers after the point are clicks: 12.34 means mark 12 and 34 clicks.")),
         new FieldGrid({numberField(TapeField::dialRatio, "sight dial ratio"),
                        numberField(TapeField::inverseSlope, "sight track slope")},
                       156),
         muted(QStringLiteral("Optional. Fill these in and the marks list also shows the number to set on your sight at "
                              "each distance, not only how far to move the pin. Leave dial ratio at 1 and track slope "
                              "at 0 unless your sight has a geared dial or a tilted track."))});
}

// Offers the calibration methods and the fields of the chosen one. The fields take their text from
// the controller and not from the widgets of an earlier form, so the section can be built again at
// no loss to what the controller holds.
QWidget *SightTapeScreen::calibrationSection()
{
    SightTapeController &c = *_controller;
    const bool dial = style().form == SightForm::wheel;
    std::vector<QWidget *> children{choice<TapeCalibration>(
        QStringLiteral("Method"),
        {TapeCalibration::none, TapeCalibration::reference, TapeCalibration::marks, TapeCalibration::downrange},
        calibrationText, c.calibration(),
        [this](const TapeCalibration &m) {
            _controller->setCalibration(m);
            // Each method has other fields, so the form is built anew after the choice.
            rebuildForm();
        },
        {}, QStringLiteral("calibration"))};
    const QString dialSentence = dial ? QStringLiteral(" On a dial sight, take the tape off the wheel and lay it flat "
                                                       "before measuring the gap between marks; the printed tape's gap "
                                                       "will match what you enter.")
                                      : QString();
    switch (c.calibration()) {
    case TapeCalibration::none:
        children.push_back(muted(QStringLiteral("Uses your arrow speed and a typical air drag for your fletching. If your "
                                                "far marks land short, raise the speed a few fps; if they land long, "
                                                "lower it.")));
        break;
    case TapeCalibration::reference:
        children.push_back(muted(QStringLiteral("Sight in at two distances, then measure the %1 with calipers. That sets "
                                                "the drag; your arrow speed is used as entered.")
                                     .arg(dial ? QStringLiteral("gap between the two marks on the tape")
                                               : QStringLiteral("pin travel between them"))
                                 + dialSentence));
        children.push_back(new FieldGrid({numberField(TapeField::calNear, {}), numberField(TapeField::calFar, {}),
                                          numberField(TapeField::calTravel, QStringLiteral("pin travel"))},
                                         156));
        break;
    case TapeCalibration::marks: {
        children.push_back(muted(
            QStringLiteral("Enter your launch speed, then the %1 from your zero distance to each distance you have "
                           "sighted in. Two marks are enough: the far one sets the drag and your speed does the rest. "
                           "Use the farthest distance you can shoot, and keep marks at least 20 apart. If you doubt "
                           "your speed, add a third mark and turn on \"Solve speed too\".")
                .arg(dial ? QStringLiteral("tape gap") : QStringLiteral("pin travel"))
            + dialSentence));
        const auto rows = c.marksRows();
        // The handlers below keep the row's index. It stays right because adding or removing a row
        // rebuilds the form, which makes new handlers with new indexes.
        for (int i = 0; i < int(rows.size()); ++i) {
            NumberFieldOptions d{QStringLiteral("Distance"), c.unitLabel(), {}, {}, false, 1, 300, {}};
            NumberFieldOptions t{dial ? QStringLiteral("Gap from zero") : QStringLiteral("Travel from zero"),
                                 QStringLiteral("in"), {}, {}, false, 0.001, 20, {}};
            auto *distance = new NumberField(d);
            auto *travel = new NumberField(t);
            distance->setText(rows[std::size_t(i)].first);
            travel->setText(rows[std::size_t(i)].second);
            // A row is stored as a pair, so an edit of either field sends both texts.
            auto update = [this, i, distance, travel] {
                _controller->setMarksRow(i, distance->text(), travel->text());
            };
            connect(distance, &NumberField::edited, this, update);
            connect(travel, &NumberField::edited, this, update);
            std::vector<QWidget *> line{new FieldGrid({distance, travel}, 156)};
            // Two marks are the least this method works with, so the button to remove one appears
            // from the third row on.
            if (rows.size() > 2) {
                auto *remove = new QPushButton(QStringLiteral("\u2715"));
                remove->setToolTip(QStringLiteral("Remove this mark"));
                DestructiveControls::mark(remove);
                setButtonVariant(remove, "text");
                connect(remove, &QPushButton::clicked, this, [this, i] {
                    _controller->removeMarksRow(i);
                    rebuildForm();
                });
                line.push_back(remove);
            }
            children.push_back(hbox(line));
        }
        std::vector<QWidget *> line;
        // The form stops at four marks; with four rows the button is gone.
        if (rows.size() < 4) {
            auto *add = new QPushButton(QStringLiteral("Add mark"));
            setButtonVariant(add, "text");
            connect(add, &QPushButton::clicked, this, [this] {
                _controller->addMarksRow();
                rebuildForm();
            });
            line.push_back(add);
        }
        auto *solve = new QCheckBox(QStringLiteral("Solve speed too"));
        solve->setChecked(c.solveSpeed());
        connect(solve, &QCheckBox::toggled, this, [this](bool on) {
            _controller->setSolveSpeed(on);
            rebuildForm();
        });
        line.push_back(solve);
        children.push_back(wrappingRow(line));
        break;
    }
    case TapeCalibration::downrange:
        children.push_back(muted(QStringLiteral("Needs two chronograph (arrow speed sensor) readings: one near the bow "
                                                "and one downrange, for example from a Garmin Xero at 1 and 60 yards. "
                                                "From them the app works out your launch speed and the arrow's drag.")));
        children.push_back(new FieldGrid({numberField(TapeField::drNearDist, {}), numberField(TapeField::drNearSpeed, {})}, 156));
        children.push_back(new FieldGrid({numberField(TapeField::drFarDist, {}), numberField(TapeField::drFarSpeed, {})}, 156));
        break;
    }
    return new CollapsibleSection(QStringLiteral("Calibration"), QStringLiteral("Make the tape match your real arrow"),
                                  children);
}

QWidget *SightTapeScreen::sizeSection()
{
    const TapeStyle s = style();
    const bool dial = s.form == SightForm::wheel;
    // The style decides which children follow: wheel size, wheel turns and direction are added for
    // a dial only.
    std::vector<QWidget *> children{
        new HelpHint(dial ? QStringLiteral("A dial sight wraps the tape around a wheel rim. Enter the wheel's diameter and its "
                                    "turns per inch of pin travel. The tape length is checked against one trip round "
                                    "the wheel.")
                   : QStringLiteral("Match the tape to the sight: width to fit the housing's tape slot, and the labels "
                                    "you actually want to read at full draw.")),
        new QLabel(QStringLiteral("Sight type")),
        segments({QStringLiteral("Slider"), QStringLiteral("Dial")}, dial ? 1 : 0, [this](int i) {
            TapeStyle t = style();
            t.form = i ? SightForm::wheel : SightForm::slider;
            setStyle(t);
        })};
    if (dial) {
        // From 1 to 3.5 in over 25 steps is 0.1 in a step. The value is rounded to 0.1 before it
        // is stored, so it carries no remainder from the slider's arithmetic and an unchanged
        // position is recognised as unchanged.
        children.push_back(sliderRow(QStringLiteral("Wheel"), 1, 3.5, 25, s.wheelDiameterIn,
                                     fmt(s.wheelDiameterIn, 1) + QStringLiteral(" in"), [this](double v) {
                                         TapeStyle t = style();
                                         t.wheelDiameterIn = roundTo(v, 0.1);
                                         if (t.wheelDiameterIn != style().wheelDiameterIn)
                                             setStyle(t);
                                     }));
        children.push_back(numberField(TapeField::wheelTurns, QStringLiteral("wheel turns")));
        children.push_back(vbox(
            {new QLabel(QStringLiteral("Distances run")),
             segments({QStringLiteral("\u2193 Down the tape"), QStringLiteral("\u2191 Up the tape")},
                      s.wheelDirection == WheelDirection::clockwise ? 0 : 1,
                      [this](int i) {
                          TapeStyle t = style();
                          t.wheelDirection = i ? WheelDirection::counterClockwise : WheelDirection::clockwise;
                          setStyle(t);
                      })},
            4));
    }
    // The ends are the 3.5 mm label tape, about 0.138 in, and 1 in. What is stored is rounded to
    // 0.05 in, so the lowest position stores 0.15; the exact label tape widths come from the
    // buttons below.
    children.push_back(sliderRow(QStringLiteral("Width"), 3.5 / 25.4, 1.0, 17, s.widthIn,
                                 fmt(s.widthIn, 2) + QStringLiteral(" in"), [this](double v) {
                                     TapeStyle t = style();
                                     t.widthIn = roundTo(v, 0.05);
                                     if (t.widthIn != style().widthIn)
                                         setStyle(t);
                                 }));
    std::vector<QWidget *> chips{new QLabel(QStringLiteral("Label tape:"))};
    for (double mm : {3.5, 6.0, 9.0, 12.0, 18.0, 24.0}) {
        // Whole sizes are written without a decimal: 6 gives "6mm", 3.5 gives "3.5mm".
        auto *chip = new QPushButton((mm == std::floor(mm) ? QString::number(int(mm)) : QString::number(mm, 'f', 1))
                                     + QStringLiteral("mm"));
        chip->setCheckable(true);
        // Within 0.005 in counts as this size, so a rounded 0.47 still marks 12 mm, which is
        // 0.4724 in. The sizes lie at least 2.5 mm, or 0.098 in, apart, so two can't match at
        // once.
        chip->setChecked(std::abs(s.widthIn - mm / 25.4) < 0.005);
        setButtonVariant(chip, "chip");
        connect(chip, &QPushButton::clicked, this, [this, mm] {
            TapeStyle t = style();
            t.widthIn = mm / 25.4;
            setStyle(t);
        });
        chips.push_back(chip);
    }
    children.push_back(wrappingRow(chips));
    // From 4 to 10 pt in 12 steps, half a point each, which is also the step the value is rounded
    // to.
    children.push_back(sliderRow(QStringLiteral("Font"), 4, 10, 12, s.fontSizePt,
                                 fmt(s.fontSizePt, 1) + QStringLiteral(" pt"), [this](double v) {
                                     TapeStyle t = style();
                                     t.fontSizePt = roundTo(v, 0.5);
                                     if (t.fontSizePt != style().fontSizePt)
                                         setStyle(t);
                                 }));
    return new CollapsibleSection(QStringLiteral("Size and type"), QStringLiteral("Size, sight type and typeface"),
                                  children);
}

QWidget *SightTapeScreen::marksSection()
{
    const TapeStyle s = style();
    const QString u = _controller->unitLabel();
    // Takes a member of TapeStyle and returns the handler that stores a picked value in it. The
    // handler reads the style when it is called, so pickers used one after another do not undo
    // each other.
    auto store = [this](auto member) {
        return [this, member](const auto &v) {
            TapeStyle t = style();
            t.*member = v;
            setStyle(t);
        };
    };
    // The choices run from 85% to 115% in steps of 1%. They are written with rounding because a
    // product like 1.15 * 100 can fall just short of 115 and would lose a percent if it were cut
    // off.
    std::vector<double> scales;
    for (int i = 85; i <= 115; ++i)
        scales.push_back(i / 100.0);
    double shownScale = 1.0;
    // The picker needs one of its own values, so the stored scale is matched with a small
    // tolerance and the list's value is used. A stored scale that is not in the list is shown as
    // 100% and left as it is.
    for (double v : scales) {
        if (std::abs(v - s.printScale) < 1e-9) {
            shownScale = v;
            break;
        }
    }
    // Makes the text for a spacing, where 0 has a meaning of its own that differs between pickers:
    // 0 gives the text passed in, 5 with yards gives "Every 5" and the unit.
    auto every = [u](const QString &none) {
        return [u, none](const int &n) {
            return n == 0 ? none : QStringLiteral("Every %1 %2").arg(n).arg(u);
        };
    };
    auto *zero = new QCheckBox(QStringLiteral("Put a number on the zero mark"));
    zero->setChecked(s.labelZero);
    connect(zero, &QCheckBox::toggled, this, [this](bool on) {
        TapeStyle t = style();
        t.labelZero = on;
        setStyle(t);
    });
    return new CollapsibleSection(
        QStringLiteral("Marks and numbers"), QStringLiteral("Tick style, which marks get numbers, print scale"),
        {segments({QStringLiteral("Lines"), QStringLiteral("Dots"), QStringLiteral("Wedges")}, int(s.tick),
                  [this](int i) {
                      // The button's index is cast to the enum, so the order of the texts above
                      // must match the order of TickStyle. The choice of the number side below
                      // works in the same way.
                      TapeStyle t = style();
                      t.tick = TickStyle(i);
                      setStyle(t);
                  }),
         new FieldGrid(
             {choice<TickReach>(
                  QStringLiteral("How far the marks reach"),
                  {TickReach::edges, TickReach::full, TickReach::left, TickReach::right},
                  [](const TickReach &r) {
                      // The text is picked by the enum's number, so a value added to TickReach
                      // needs its text at the same place here, or the index runs off the list. The
                      // other text lists in this section follow the same rule.
                      static const QStringList t{"Both edges, with a gap in the middle", "Edge to edge, no break",
                                                 "From the left edge only", "From the right edge only"};
                      return t[int(r)];
                  },
                  s.tickReach, store(&TapeStyle::tickReach),
                  QStringLiteral("Choose \"Edge to edge\" or one edge for marks with no break in the middle")),
              choice<TickWeight>(QStringLiteral("Mark thickness"), {TickWeight::thin, TickWeight::normal, TickWeight::bold},
                                 [](const TickWeight &w) {
                                     static const QStringList t{"Thin", "Normal", "Bold"};
                                     return t[int(w)];
                                 },
                                 s.tickWeight, store(&TapeStyle::tickWeight)),
              choice<TickLength>(QStringLiteral("Mark length"), {TickLength::short_, TickLength::normal, TickLength::long_},
                                 [](const TickLength &l) {
                                     static const QStringList t{"Short", "Normal", "Long"};
                                     return t[int(l)];
                                 },
                                 s.tickLength, store(&TapeStyle::tickLength))},
             200),
         new QLabel(QStringLiteral("Numbers sit on the")),
         segments({QStringLiteral("Left"), QStringLiteral("Right")}, int(s.numberAlign),
                  [this](int i) {
                      TapeStyle t = style();
                      t.numberAlign = TapeNumberAlign(i);
                      setStyle(t);
                  }),
         new FieldGrid(
             {choice<TapeFont>(QStringLiteral("Typeface"),
                               {TapeFont::sans, TapeFont::condensed, TapeFont::serif, TapeFont::mono},
                               [](const TapeFont &f) {
                                   // In the order of the enum, not in the order the options are
                                   // offered above.
                                   static const QStringList t{"Sans", "Serif", "Mono", "Condensed"};
                                   return t[int(f)];
                               },
                               s.font, store(&TapeStyle::font)),
              choice<int>(QStringLiteral("Which get a number"), {0, 5, 10, 20},
                          [](const int &n) {
                              // The texts cover exactly the four values offered; a value added to
                              // the list needs a case here, or it would read as every 20th.
                              switch (n) {
                              case 0: return QStringLiteral("Every mark");
                              case 5: return QStringLiteral("Every 5th: 5, 10, 15\u2026");
                              case 10: return QStringLiteral("Every 10th: 10, 20, 30\u2026");
                              default: return QStringLiteral("Every 20th: 20, 40, 60\u2026");
                              }
                          },
                          s.labelEvery, store(&TapeStyle::labelEvery), {}, QStringLiteral("tape label spacing")),
              choice<int>(QStringLiteral("Long marks"), {0, 5, 10, 20}, every(QStringLiteral("Every mark is long")),
                          s.majorEvery, store(&TapeStyle::majorEvery), {}, QStringLiteral("tape marks")),
              choice<int>(QStringLiteral("Medium marks"), {0, 5, 10}, every(QStringLiteral("None")), s.mediumEvery,
                          store(&TapeStyle::mediumEvery), QStringLiteral("Between the long ones"),
                          QStringLiteral("tape marks")),
              choice<TapeLabelFormat>(
                  QStringLiteral("How numbers are written"),
                  {TapeLabelFormat::full, TapeLabelFormat::twoDigit, TapeLabelFormat::oneDigit,
                   TapeLabelFormat::removeLast0},
                  [](const TapeLabelFormat &f) {
                      static const QStringList t{"Full number, such as 100", "Last two digits, such as 00",
                                                 "Tens digit only, such as 2 for 20",
                                                 "Drop the last 0, such as 10 for 100"};
                      return t[int(f)];
                  },
                  s.labelFormat, store(&TapeStyle::labelFormat), {}, QStringLiteral("tape number format")),
              choice<TapeScale>(QStringLiteral("Ruler beside the tape"),
                                {TapeScale::none, TapeScale::inches, TapeScale::millimetres, TapeScale::turns24,
                                 TapeScale::turns32},
                                [](const TapeScale &v) { return displayName(v); }, s.scale, store(&TapeStyle::scale),
                                {}, QStringLiteral("tape ruler")),
              choice<double>(QStringLiteral("Print scale"), scales,
                             [](const double &v) { return QString::number(std::lround(v * 100)) + QLatin1Char('%'); },
                             shownScale, store(&TapeStyle::printScale),
                             QStringLiteral("Print once, measure the 1 in square, and enter what it measures"),
                             QStringLiteral("print scale")),
              choice<TapeTrim>(QStringLiteral("Outline to cut along"), {TapeTrim::none, TapeTrim::full, TapeTrim::corners},
                               [](const TapeTrim &t) {
                                   static const QStringList n{"None", "Full outline", "Corner marks"};
                                   return n[int(t)];
                               },
                               s.trim, store(&TapeStyle::trim), QStringLiteral("Printed pages only"),
                               QStringLiteral("tape trim"))},
             200),
         zero});
}

QWidget *SightTapeScreen::shadingSection()
{
    const TapeStyle s = style();
    std::vector<std::pair<double, double>> ranges;
    for (const TapeHighlight &h : s.highlights)
        ranges.emplace_back(h.from, h.to);
    auto *shade = new QLineEdit(TapeInput::rangesText(ranges));
    shade->setPlaceholderText(QStringLiteral("30-40, 60-70"));
    // textEdited fires for typing only and not when the text is set by code. The ranges are
    // replaced as a whole on each edit, so deleting the text removes the shading.
    connect(shade, &QLineEdit::textEdited, this, [this](const QString &text) {
        TapeStyle t = style();
        t.highlights.clear();
        for (const auto &[a, b] : TapeInput::ranges(text))
            t.highlights.push_back({a, b});
        setStyle(t);
    });
    auto *heading = new QLineEdit(s.headerText);
    // Limits what can be typed here to 24 characters.
    heading->setMaxLength(24);
    heading->setPlaceholderText(QStringLiteral("Hoyt Ventum"));
    connect(heading, &QLineEdit::textEdited, this, [this](const QString &text) {
        TapeStyle t = style();
        t.headerText = text;
        setStyle(t);
    });
    // A checkbox for one yes or no member of the style. The state is set before the handler is
    // connected, so building the form stores nothing.
    auto toggle = [this](const QString &text, bool on, bool TapeStyle::*member) {
        auto *box = new QCheckBox(text);
        box->setChecked(on);
        connect(box, &QCheckBox::toggled, this, [this, member](bool v) {
            TapeStyle t = style();
            t.*member = v;
            setStyle(t);
        });
        return box;
    };
    return new CollapsibleSection(
        QStringLiteral("Shading and heading"), QStringLiteral("Highlight ranges and text printed on the tape"),
        {choice<HighlightAlign>(QStringLiteral("Shaded ranges go on the"), {HighlightAlign::left, HighlightAlign::right},
                                [](const HighlightAlign &a) {
                                    return a == HighlightAlign::left ? QStringLiteral("Left edge")
                                                                     : QStringLiteral("Right edge");
                                },
                                s.highlightAlign,
                                [this](const HighlightAlign &a) {
                                    TapeStyle t = style();
                                    t.highlightAlign = a;
                                    setStyle(t);
                                },
                                {}, QStringLiteral("shaded ranges")),
         vbox({new QLabel(QStringLiteral("Shade ranges")), shade,
                 muted(QStringLiteral("Shades these distances. A label printer prints a bar down one edge."))},
                4),
         vbox({new QLabel(QStringLiteral("Tape heading")), heading, muted(QStringLiteral("Printed above the first mark."))},
                4),
         toggle(QStringLiteral("Print the density altitude on the tape"), s.headerDensityAltitude,
                &TapeStyle::headerDensityAltitude),
         toggle(QStringLiteral("Print the arrow speed on the tape"), s.headerSpeed, &TapeStyle::headerSpeed)});
}

QWidget *SightTapeScreen::outputSection()
{
    std::vector<QWidget *> buttons;
    const std::pair<QString, std::function<void()>> actions[] = {
        {QStringLiteral("Save"), [this] { save(); }},
        {QStringLiteral("Print"), [this] { print(false); }},
        {QStringLiteral("Share PDF"), [this] { print(true); }},
        {QStringLiteral("Label printer"), [this] { printLabelTape(); }},
        {QStringLiteral("Engraver file (SVG)"), [this] { exportSvg(); }}};
    // The handlers copy the action with run = run, because a C++17 lambda can't capture a
    // structured binding by name, and because the array is gone by the time a button is pressed.
    for (const auto &[text, run] : actions) {
        auto *b = new QPushButton(text);
        if (text != QLatin1String("Save"))
            setButtonVariant(b, "outlined");
        // Each opens a dialog or a sheet with an event loop of its own, in which the
        // form may be built anew (a tape saved, a store synced): it runs once the
        // click is over, never with the button still on the stack below it.
        // Print and Share PDF stay themselves while the PDF is made: they keep the keys
        // and a press then makes nothing.
        if (text == QLatin1String("Print") || text == QLatin1String("Share PDF"))
            connect(new RunState(b, FrameTime::of(_services).timers), &RunState::run, this,
                    [this, run = run] { afterThisEvent(this, run); });
        else
            connect(b, &QPushButton::clicked, this, [this, run = run] { afterThisEvent(this, run); });
        // Entered in the list through which refresh() enables the buttons and shows which one is
        // running.
        _outputs.append(b);
        buttons.push_back(b);
    }
    QWidget *outputs = wrappingRow(buttons);
    outputs->setObjectName(QStringLiteral("outputButtons"));
    _busyLabel = muted(QStringLiteral("Building the PDF..."));
    // The form can be rebuilt while a PDF is being made, so the new label takes its state from
    // _busy and does not start out hidden.
    _busyLabel->setVisible(_busy);
    return new CollapsibleSection(QStringLiteral("Save and print"),
                                  QStringLiteral("Share a PDF, print, label printer or engraver file"),
                                  {outputs, _busyLabel});
}

// Replaces the checks, the dial note, the marks table and the ballistics tools. refresh() decides
// when this is needed; here the old content goes in any case.
void SightTapeScreen::rebuildResults()
{
    // Both the item and its widget have to be deleted, since the layout owns only the item.
    while (QLayoutItem *item = _results->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<std::vector<TapeMark>> &tape = _controller->tape();
    const std::optional<TrajectoryEngine> &engine = _controller->engine();
    // Without a tape and its engine the area stays empty, the old results having been removed
    // above.
    if (!tape || !engine)
        return;
    const QStringList notes = _controller->notes();
    std::vector<QWidget *> noteLabels;
    for (const QString &n : notes) {
        auto *l = new QLabel(QStringLiteral("\u2022 ") + n);
        l->setWordWrap(true);
        noteLabels.push_back(l);
    }
    _results->addWidget(new CollapsibleSection(
        QStringLiteral("Checks"),
        notes.size() == 1 ? QStringLiteral("1 note") : QString::number(notes.size()) + QStringLiteral(" notes"),
        noteLabels));
    const TapeStyle s = style();
    // A dial tape has to fit round the wheel, so its note is measured on the marks and the style
    // as they will be drawn, and takes the alert look when the tape does not fit.
    if (s.form == SightForm::wheel) {
        const std::vector<TapeMark> marks = _controller->geometryMarks();
        const TapeStyle drawn = s.forRendering();
        auto *note = muted(DialTape::note(marks, drawn));
        note->setObjectName(QStringLiteral("dialTapeNote"));
        if (!DialTape::fits(marks, drawn))
            setStyleRole(note, "alertText");
        _results->addWidget(note);
    }
    _results->addWidget(new SectionHeader(QStringLiteral("Marks")));
    _results->addWidget(makeTapeTable(*tape, *engine, *_controller, CatalogData::instance()));
    // The panel starts from the inputs kept here and reports each change back, so what was typed
    // in it survives being rebuilt with the results. A farthest distance that is no number counts
    // as 80.
    _results->addWidget(makeBallisticsTools(*engine, _controller->metric(),
                                            parseNum(_controller->text(TapeField::maxDistance), 80), _panelInputs,
                                            [this](const BallisticsInputs &in) { _panelInputs = in; }));
}

// ---- outputs

void SightTapeScreen::save()
{
    SightTapeController &c = *_controller;
    if (!c.tape() || !c.engine())
        return;
    // With a bow the name can be asked for at once. Without one the steps are: confirm, create the
    // bow from what was typed, load it, then ask for the name. Each step starts the next from its
    // callback, so stopping at one ends the whole without saving.
    if (c.bow()) {
        askTapeName();
        return;
    }
    // Each step answers from the event loop, to this screen while it lives.
    const QPointer<SightTapeScreen> self(this);
    _neighbours.confirmCreateBow(this, [self] {
        if (!self)
            return;
        self->_neighbours.createBow(self, self->_controller->typedBow(), [self](qint64 id) {
            if (!self)
                return;
            self->_controller->pickBow(self->_profiles.bowById(id));
            // The new bow may not be found under the id reported; the tape then has nothing to
            // belong to and no name is asked for.
            if (self->_controller->bow())
                self->askTapeName();
        });
    });
}

void SightTapeScreen::askTapeName()
{
    // The dialog may still be open when the screen goes away, so the answer is taken only if the
    // screen still exists.
    const QPointer<SightTapeScreen> self(this);
    _neighbours.askTapeName(this, _controller->defaultTapeName(), [self](const QString &name) {
        if (self)
            self->storeTape(name);
    });
}

void SightTapeScreen::storeTape(const QString &name)
{
    SightTapeController &c = *_controller;
    // The controller may decline to make a tape to save; nothing is stored then and no message
    // appears from here.
    std::optional<SightTape> row = c.tapeToSave(name);
    if (!row)
        return;
    QPointer<SightTapeScreen> self(this);
    try {
        // Storing sets off the repository's changed signal, on which rebuildForm() hangs, and this
        // can lead to other code. That is why the screen is tested again before it is used below,
        // on failure as well as on success.
        _profiles.saveTape(*row);
    } catch (const std::exception &) {
        if (self)
            showMessageBar(this, QStringLiteral("Couldn't save the tape. Try again."));
        return;
    }
    if (!self)
        return;
    // The bow is only needed for its name in the message, and the part about it is left out when
    // it is not found.
    const std::optional<BowProfile> bow = _profiles.bowById(row->bowId);
    showMessageBar(this, QStringLiteral("Saved as \"%1\"%2. Find it in Profile > Gear, under Saved tapes.")
                             .arg(row->name, bow ? QStringLiteral(" on ") + bow->displayName() : QString()));
}

void SightTapeScreen::print(bool share)
{
    SightTapeController &c = *_controller;
    // A second press while a PDF is being made is dropped, which the state of the buttons alone
    // would not ensure for a call already waiting.
    if (!c.tape() || _busy)
        return;
    const QString title = c.title();
    // Both flags are set before refresh(), which reads them to choose the running button and to
    // show the label.
    _busy = true;
    _sharing = share;
    refresh();
    QPointer<SightTapeScreen> self(this);
    try {
        const QByteArray pdf = buildTapePdf(c.layout(*c.tape()), c.subtitle(), title);
        // The busy flags belong to the screen, so once it is gone there is nothing left to reset
        // and the method just leaves.
        if (!self)
            return;
        if (share)
            appPrintService().share(this, pdf, c.pdfFileName());
        else
            appPrintService().print(this, pdf, title);
    } catch (const std::exception &) {
        if (self)
            showMessageBar(this, share ? QStringLiteral("Couldn't share the PDF from here. Try Print instead, or tap "
                                                        "Save and come back to it.")
                                       : QStringLiteral("Couldn't open the print dialog on this device. Try Share PDF "
                                                        "instead, then print it from there."));
    }
    // Success and failure both come through here, so the buttons are freed again after an error.
    // The test comes first because the print dialog or share sheet may have outlasted the screen.
    if (!self)
        return;
    _busy = false;
    refresh();
}

void SightTapeScreen::printLabelTape()
{
    // The action was put off until after the click, so the tape may have gone since the button was
    // enabled.
    if (!_controller->tape())
        return;
    _neighbours.showLabelPrinterSheet(this, _controller->layout(*_controller->tape()), _controller->title());
}

void SightTapeScreen::exportSvg()
{
    SightTapeController &c = *_controller;
    if (!c.tape())
        return;
    const QString title = c.title();
    QPointer<SightTapeScreen> self(this);
    try {
        // The print scale makes up for a printer that prints too large or too small, and the
        // engraver file has to be in true inches. Only this copy of the style is changed, so the
        // archer's print scale stays as set.
        TapeStyle trueSize = style();
        trueSize.printScale = 1.0;
        const QString svg = TapeSvg::build(c.layout(*c.tape(), trueSize), title);
        // The folder and the file in it are removed when this object goes out of scope at the end
        // of the block. The share sheet is therefore handed the bytes themselves and not a path.
        QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("quivora-tape-XXXXXX")));
        if (!folder.isValid())
            throw ShareError("no temporary folder");
        const QString fileName = TapeSvg::fileName(title);
        QFile file(folder.filePath(fileName));
        const QByteArray bytes = svg.toUtf8();
        // Compares with the size in bytes after the UTF-8 conversion, not with the length of the
        // text, which is smaller as soon as a title has an accented letter. A short write counts
        // as a failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw ShareError("could not write the file");
        file.close();
        appShareSheet().shareFile(this, SharedFile{bytes, fileName, QStringLiteral("image/svg+xml"), title});
    } catch (const std::exception &) {
        if (self)
            showMessageBar(this, QStringLiteral("Couldn't make the engraver file here. Try Share PDF instead."), 4000);
    }
}
