/*
 * Builds the Chrono page from a ChronoScreenState and draws it again when that state, the saved
 * readings or the profiles change. Controls write to the state, and the change signals ask
 * _rebuildSoon for a rebuild, in which rebuild() makes the content anew through buildContent() and
 * build(). Whatever must survive this, such as which sections are open or the colour glide of the
 * Arm button, is therefore kept in the screen and not in the content widgets. The microphone,
 * timers, clock and dialogs come from ChronoScreenParts, and the constructor fills in defaults for
 * missing ones before it creates the state.
 */
#include "features/chrono/ui/chrono_screen.h"

#include "ballistics/fletching_drag.h"
#include "data/archer_repository.h"
#include "data/chrono_reading_repository.h"
#include "data/profile_repository.h"
#include "features/chrono/ui/chrono_arm_button.h"
#include "features/chrono/ui/chrono_cards.h"
#include "features/chrono/ui/chrono_fullscreen_screen.h"
#include "features/chrono/ui/envelope_chart.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "feedback/ui/disagree_button.h"
#include "help/help_hints.h"
#include "help/ui/controls/help_controls.h"
#include "platform/accessibility_settings.h"
#include "support/clock.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "support/timer_scheduler.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/box_layouts.h"
#include "widgets/brand_app_bar.h"
#include "widgets/expand_tile.h"
#include "widgets/expandable_section.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/choice_list_keys.h"
#include "widgets/kit/analysis_progress.h"
#include "widgets/kit/fletching_widgets.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/message_bar.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"
#include "widgets/range_slider.h"
#include "widgets/rebuilt_part.h"
#include "widgets/run_state.h"
#include "widgets/typed_input.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Inline help, shown while the help rules show help paragraphs.
QWidget *helpHint(const QString &t)
{
    auto *hint = new HelpHint(t);
    hint->setObjectName(QStringLiteral("helpHint"));
    return hint;
}

// A row of exclusive buttons that reports the index of the clicked one, which doubles as its id in
// the group. `current` is fixed when the row is built, so a click on the segment already chosen is
// dropped and does not set the same unit again. Two texts are expected: the first gets the "first"
// look, the other the "last".
QWidget *segments(const QStringList &texts, int current, const QString &name, std::function<void(int)> pick)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *group = new QButtonGroup(w);
    for (int i = 0; i < texts.size(); ++i) {
        auto *b = new QPushButton(texts[i]);
        b->setCheckable(true);
        b->setChecked(i == current);
        setButtonVariant(b, "segment");
        setStyleProperty(b, "position", i == 0 ? "first" : "last");
        group->addButton(b, i);
        layout->addWidget(b);
    }
    QObject::connect(group, &QButtonGroup::idClicked, w, [pick, current](int id) {
        if (id != current)
            pick(id);
    });
    return w;
}

QFrame *card(const QString &name)
{
    auto *f = new QFrame;
    f->setObjectName(name);
    setStyleRole(f, "card");
    return f;
}

// The style sheet picks the widget by its object name, so the name must be set before this call,
// as card() does. The second rule reaches only the labels inside; other controls in the card, such
// as a button, keep their own text colour.
QWidget *coloured(QWidget *w, const QColor &background, const QColor &foreground)
{
    w->setAutoFillBackground(true);
    w->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; } #%1 QLabel { color: %3; }")
                         .arg(w->objectName(), background.name(), foreground.name()));
    return w;
}

// The value is set before `edited` is connected, so filling the field while the page is built
// cannot reach `store`. A missing `min` or `max` leaves that side without a limit.
NumberField *numberField(const QString &label, const QString &unit, const QString &value, bool required,
                         std::optional<double> min, std::optional<double> max, const QString &helpTerm,
                         std::function<void(const QString &)> store, const QString &name)
{
    NumberFieldOptions o;
    o.label = label;
    o.unit = unit;
    o.required = required;
    o.min = min;
    o.max = max;
    o.helpTerm = helpTerm;
    auto *f = new NumberField(o);
    f->setObjectName(name);
    f->setText(value);
    QObject::connect(f, &NumberField::edited, f, [store](const QString &t) { store(t); });
    return f;
}

// A bow or arrow id picker; 0 is the empty choice. `owner` is the screen whose
// state `pick` writes: an added item reaches it even when the add rebuilt the form.
QWidget *idPicker(const QString &label, const QString &empty, std::vector<qint64> ids,
                  std::function<QString(qint64)> name, std::optional<qint64> value, bool enabled,
                  std::function<void(std::optional<qint64>)> pick,
                  std::function<void(std::function<void(qint64)>)> onAdd = {},
                  const QString &objectName = {}, QObject *owner = nullptr)
{
    OptionPickerFieldBase::Options o;
    o.label = label;
    o.placeholder = empty;
    o.enabled = enabled;
    OptionPickerField<qint64>::Items items;
    // The options are plain ids, so "none" needs an id of its own: 0, placed first to head the
    // list. Ids {4, 7} become {0, 4, 7}; picking 0 calls `pick` with nullopt, and a missing value
    // selects 0. A stored row must therefore not have the id 0.
    ids.insert(ids.begin(), 0);
    items.options = ids;
    items.labelOf = [name, empty](const qint64 &id) { return id == 0 ? empty : name(id); };
    items.value = value.value_or(0);
    items.onChanged = [pick](const std::optional<qint64> &v) {
        pick(v && *v != 0 ? v : std::nullopt);
    };
    // The add entry exists only when the caller passes `onAdd`; the arrow picker passes none.
    // `owner` matters only here, since the new id arrives later, maybe after the picker itself has
    // been replaced.
    if (onAdd) {
        items.addLabel = QStringLiteral("Add a new bow...");
        items.onAdd = [onAdd](std::function<void(const qint64 &)> added) { onAdd(std::move(added)); };
        items.owner = owner;
    }
    auto *w = new OptionPickerField<qint64>(o, std::move(items));
    w->setObjectName(objectName);
    return w;
}

// Hands both calls on to a QtTimerScheduler of its own. The constructor uses it when the parts
// bring no scheduler.
class QtSchedulerHolder final : public TimerScheduler
{
public:
    Id schedule(int delayMs, std::function<void()> callback) override { return _real.schedule(delayMs, std::move(callback)); }
    void cancel(Id id) override { _real.cancel(id); }

private:
    QtTimerScheduler _real;
};

} // namespace

// Each missing part gets its default before the state is made, because the microphone, timers and
// clock pointers are dereferenced for the ChronoScreenState constructor. Parts passed in still
// belong to the caller; the screen owns only the fallback microphone and scheduler. The first
// rebuild() comes last, as it needs the state and the scroll area.
ChronoScreen::ChronoScreen(ServiceRegistry &services, ChronoScreenParts parts, QWidget *parent)
    : QWidget(parent), _services(services), _parts(std::move(parts))
{
    setObjectName(QStringLiteral("chronoScreen"));
    // Every setting of the screen is remembered as it changes.
    markInputKept(this);
    // The animation belongs to the screen because a rebuild replaces the Arm button. Each step
    // goes through paintArm(), which colours whichever button is on the page now, so a glide can
    // start on one button and end on the next.
    _armLook = new QVariantAnimation(this);
    _armLook->setDuration(250);
    _armLook->setEasingCurve(QEasingCurve::OutCubic);
    connect(_armLook, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { paintArm(v.value<QColor>()); });
    if (!_parts.microphone) {
        _ownMicrophone = makeSystemMicrophone();
        _parts.microphone = _ownMicrophone.get();
    }
    if (!_parts.timers) {
        _ownTimers = std::make_unique<QtSchedulerHolder>();
        _parts.timers = _ownTimers.get();
    }
    if (!_parts.clock)
        _parts.clock = &Clock::system();
    if (!_parts.addBow) {
        ServiceRegistry *registry = &services;
        _parts.addBow = [registry](QWidget *context, std::function<void(qint64)> added) {
            addBowFromPicker(context, *registry, std::move(added));
        };
    }
    if (!_parts.openFullscreen) {
        _parts.openFullscreen = [](QWidget *context, ChronoFullscreenState state,
                                   std::function<void(std::optional<ChronoFullscreenResult>)> done) {
            auto *page = new ChronoFullscreenScreen(std::move(state), context->window());
            // Deletion on close is left to the event loop, so the page still exists when
            // `finished` runs the handler below and its state can be read. With `context` as the
            // receiver, the handler is dropped if the screen goes away first.
            page->setAttribute(Qt::WA_DeleteOnClose);
            page->resize(context->window()->size());
            QObject::connect(page, &QDialog::finished, context, [page, done](int result) {
                // Only an accepted page hands back a result; Escape or the window's close gives
                // nullopt, which openFullscreen() takes as "change nothing".
                done(result == QDialog::Accepted ? std::optional(page->state().pop()) : std::nullopt);
            });
            page->open();
        };
    }
    if (!_parts.neighbours.chooseBow) {
        // This callback is kept by others than the screen, so it holds a guarded pointer. If the
        // screen is gone when a bow is asked for, no dialog opens and `done` is not called.
        QPointer<ChronoScreen> self(this);
        _parts.neighbours.chooseBow = [self](const QList<std::pair<qint64, QString>> &bows,
                                             std::function<void(std::optional<qint64>)> done) {
            if (!self)
                return;
            // Opens over the window without waiting: the page may be built anew while it
            // is open (the store changed), and the card whose "Use" opened it with it.
            auto *dialog = new QDialog(self->window());
            dialog->setObjectName(QStringLiteral("chooseBow"));
            dialog->setWindowTitle(QStringLiteral("Set arrow speed on"));
            auto *col = new QVBoxLayout(dialog);
            col->addWidget(styledText(QStringLiteral("Set arrow speed on"), nullptr, 1.2, 600));
            auto *list = new QListWidget;
            for (const auto &[id, name] : bows) {
                auto *item = new QListWidgetItem(name, list);
                item->setData(Qt::UserRole, id);
            }
            col->addWidget(list);
            // Shared between the handler that picks a row and the one that runs when the dialog
            // finishes, both of which outlive this function. It stays empty if the dialog is
            // dismissed, and `done` then gets nullopt.
            auto chosen = std::make_shared<std::optional<qint64>>();
            // By a click, or Enter or Space on the current bow.
            ChoiceListKeys::install(list, [dialog, chosen](const QModelIndex &index) {
                *chosen = index.data(Qt::UserRole).toLongLong();
                dialog->accept();
            });
            whenDialogFinishes(dialog, self, [chosen, done = std::move(done)](int) { done(*chosen); });
            dialog->open();
        };
    }
    // Made only now, when the three pointers are known to be set and `neighbours` has its
    // chooseBow. The connections and the first rebuild() below need it.
    _state = std::make_unique<ChronoScreenState>(services, *_parts.microphone, *_parts.timers, *_parts.clock,
                                                 _parts.neighbours);
    // Several changes in one event turn draw once; a store changes under the click of
    // a control on this page (a reading's delete, "Set arrow speed on" a bow), which the
    // rebuild would delete, so it waits until that click is over.
    const auto rebuildSoon = [this] { _rebuildSoon.request(); };
    connect(_state.get(), &ChronoScreenState::changed, this, rebuildSoon);
    connect(_state.get(), &ChronoScreenState::message, this, [this](const QString &t) { showMessageBar(this, t, 4000); });
    // There may be no history repository. The page then works without saved readings, and
    // historyArea() makes the same check.
    if (ChronoReadingRepository *history = _state->history())
        connect(history, &Repository::changed, this, rebuildSoon);
    connect(&_state->profiles(), &Repository::changed, this, rebuildSoon);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Chrono");
    bar.icon = QStringLiteral("speed");
    bar.helpKey = QStringLiteral("Chrono");
    auto *info = new QToolButton;
    info->setObjectName(QStringLiteral("aboutAccuracy"));
    info->setIcon(stockIcon(QStringLiteral("info")));
    info->setToolTip(QStringLiteral("About accuracy"));
    connect(info, &QToolButton::clicked, this, [this] { showChronoAccuracyInfo(this); });
    bar.actions = {info};
    // The app bar and the scroll area are made once, here. A rebuild replaces only what is inside
    // the scroll area, so the bar and its info button stay the same widgets throughout.
    layout->addWidget(new BrandAppBar(bar));
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(_scroll, 1);
    rebuild();
}

// The body of a destructor runs before the members are destroyed, so the state is disposed of
// while the fallback microphone and scheduler it was given still exist.
ChronoScreen::~ChronoScreen()
{
    _state->dispose();
}

// Null until the first rebuild() has made the part, which is why rebuild() checks the result
// before it searches for the old error label.
QWidget *ChronoScreen::content() const
{
    return _part ? _part->content() : nullptr;
}

// Draws the page anew and puts the scroll position back. The text of the error on show is read
// first, since the rebuild deletes its label. Comparing it with the state's error tells a new
// error, which is scrolled into view, from one that was already there when an unrelated change
// caused the rebuild.
void ChronoScreen::rebuild()
{
    // Must come before the content is built, because setupSection() offers the devices the state
    // lists at that moment.
    _state->loadDevices();
    const int at = _scroll->verticalScrollBar()->value();
    const QWidget *before = content();
    const QLabel *oldError = before ? before->findChild<QLabel *>(QStringLiteral("errorText")) : nullptr;
    const QString shownError = oldError ? oldError->text() : QString();
    if (_part) {
        // Later calls refill the same part, so the scroll area keeps its widget. Only the first
        // call creates it and hands it to the scroll area, which takes ownership.
        _part->rebuildNow();
    } else {
        _part = new RebuiltPart([this] { return buildContent(); });
        _scroll->setWidget(_part);
    }
    QWidget *content = _part->content();
    _scroll->verticalScrollBar()->setValue(at);
    // A new start error shows where the user is looking: by the Arm button.
    if (_state->error() && *_state->error() != shownError)
        if (QWidget *error = content->findChild<QWidget *>(QStringLiteral("errorCard"))) {
            // The new widgets have not been laid out yet. Without these two calls the error card
            // would have no real position and ensureWidgetVisible() would scroll to the wrong
            // place.
            _part->layout()->activate();
            content->layout()->activate();
            _scroll->ensureWidgetVisible(error, 0, 24);
        }
}

// The stretch at the end takes up spare height, so on a tall window the sections stay together at
// the top instead of spreading out.
QWidget *ChronoScreen::buildContent()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("chronoContent"));
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 8, 16, 32);
    list->setSpacing(8);
    build(list);
    list->addStretch(1);
    return content;
}

// Puts the sections on the page from top to bottom. The checks here are the preconditions of the
// builders: recordingBlock() counts on an envelope, and resultBlock() dereferences the reading
// without testing it. historyArea() decides for itself and returns null when it has nothing to
// show.
void ChronoScreen::build(QVBoxLayout *list)
{
    if (const ArcherRepository *archers = _services.find<ArcherRepository>())
        list->addWidget(new GearNeededCard(false, true, true, *archers, _state->profiles()));
    list->addWidget(setupSection());
    list->addWidget(conditionsSection());
    list->addWidget(detectionSection());
    list->addWidget(armBlock());
    if (_state->envelope())
        list->addWidget(recordingBlock());
    if (_state->reading())
        list->addWidget(resultBlock());
    if (QWidget *history = historyArea())
        list->addWidget(history);
}

// The microphone, bow and arrow pickers are locked while recording, so the setup cannot change
// under a running measurement. The manual arrow fields take the place of a picked arrow: they are
// built only while no arrow is chosen, so choosing one makes them go at the next rebuild.
QWidget *ChronoScreen::setupSection()
{
    ChronoScreenState &s = *_state;
    const bool recording = s.phase() == ChronoPhase::recording;
    std::vector<QWidget *> children;
    if (!s.devices().isEmpty()) {
        OptionPickerFieldBase::Options o;
        o.label = QStringLiteral("Microphone");
        o.placeholder = QStringLiteral("System default");
        o.enabled = !recording;
        OptionPickerField<QString>::Items items;
        items.options.push_back(QString());
        for (const AudioInputDevice &d : s.devices())
            items.options.push_back(d.id);
        // The callbacks keep their own copy of the list, so an id is looked up among the devices
        // this picker was built with, even after loadDevices() has fetched a newer list.
        const QList<AudioInputDevice> devices = s.devices();
        items.labelOf = [devices](const QString &id) {
            if (id.isEmpty())
                return QStringLiteral("System default");
            for (const AudioInputDevice &d : devices) {
                if (d.id == id)
                    return d.label.isEmpty() ? id : d.label;
            }
            return id;
        };
        items.value = s.device() ? s.device()->id : QString();
        // An id that matches no device, like that of the "System default" entry, leaves `chosen`
        // empty and so clears the device. If two devices share an id, the first one wins.
        items.onChanged = [this, devices](const std::optional<QString> &id) {
            std::optional<AudioInputDevice> chosen;
            for (const AudioInputDevice &d : devices) {
                if (id && d.id == *id && !chosen)
                    chosen = d;
            }
            _state->setDevice(chosen);
        };
        auto *mic = new OptionPickerField<QString>(o, std::move(items));
        mic->setObjectName(QStringLiteral("microphonePicker"));
        children.push_back(mic);
    }
    ProfileRepository &profiles = s.profiles();
    std::vector<qint64> bowIds;
    for (const BowProfile &b : profiles.bows()) {
        // The picker works by id alone, so a profile that has none cannot be offered.
        if (b.id)
            bowIds.push_back(*b.id);
    }
    const QString noBow = QStringLiteral("Don't save -- just measure");
    children.push_back(idPicker(
        QStringLiteral("Bow (saves readings to its history)"), noBow, bowIds,
        [&profiles, noBow](qint64 id) {
            // The name is looked up when it is needed, not when the picker is built. A bow that no
            // longer exists reads as the empty choice.
            const std::optional<BowProfile> b = profiles.bowById(id);
            return b ? b->displayName() : noBow;
        },
        s.bowId(), !recording, [this](std::optional<qint64> id) { _state->setBowId(id); },
        [this](std::function<void(qint64)> added) { _parts.addBow(this, std::move(added)); },
        QStringLiteral("bowPicker"), this));
    std::vector<qint64> arrowIds;
    std::map<qint64, QString> arrowNames;
    const std::optional<BowProfile> bow = s.bowId() ? profiles.bowById(s.bowId()) : std::nullopt;
    for (const ArrowProfile &a : profiles.arrows()) {
        if (!a.id)
            continue;
        // Bow and arrow are matched through their archer. For a bow of archer 2 only arrows of
        // archer 2 remain; for a bow with no archer, or one no longer found, only arrows with no
        // archer remain. Without a bow nothing is filtered, but the arrow picker is not built then
        // either.
        if (s.bowId() && a.archerId != (bow ? bow->archerId : std::nullopt))
            continue;
        arrowIds.push_back(*a.id);
        arrowNames[*a.id] = a.displayName();
    }
    const QString noArrow = QStringLiteral("Not picked -- average speed only");
    // The arrow picker needs a bow and at least one matching arrow; otherwise it is left out
    // instead of being shown empty. Its label function holds its own copy of the names, as the map
    // here is local.
    if (s.bowId() && !arrowIds.empty())
        children.push_back(idPicker(
            QStringLiteral("Arrow (estimates speed at the bow)"), noArrow, arrowIds,
            [arrowNames, noArrow](qint64 id) {
                const auto it = arrowNames.find(id);
                return it == arrowNames.end() ? noArrow : it->second;
            },
            s.arrowId(), !recording, [this](std::optional<qint64> id) { _state->setArrowId(id); }, {},
            QStringLiteral("arrowPicker")));
    if (!s.arrowId()) {
        ChronoScreenState *st = _state.get();
        children.push_back(hbox({numberField(QStringLiteral("Arrow weight (optional)"), QStringLiteral("gr"),
                                            s.manualArrowWeight(), false, {}, {}, QStringLiteral("chrono arrow"),
                                            [st](const QString &t) { st->setManualArrowWeight(t); },
                                            QStringLiteral("arrowWeight")),
                                numberField(QStringLiteral("Arrow length (optional)"), QStringLiteral("in"),
                                            s.manualArrowLength(), false, {}, {}, QStringLiteral("chrono arrow"),
                                            [st](const QString &t) { st->setManualArrowLength(t); },
                                            QStringLiteral("arrowLength"))}));
        OptionPickerFieldBase::Options o;
        const double cd = fletchingDragCoefficient(s.fletching()).value_or(0);
        // The drag coefficient is part of the label only while hints are off. A fletching without
        // a known coefficient counts as 0 and would read "0.00".
        o.label = showHints() ? QStringLiteral("Fletching")
                              : QStringLiteral("Fletching (Cd ") + QString::number(cd, 'f', 2) + QStringLiteral(")");
        OptionPickerField<QString>::Items items;
        for (const FletchingDrag &f : fletchingDragCoefficients())
            items.options.push_back(f.description);
        items.labelOf = [](const QString &k) { return k; };
        items.value = s.fletching();
        items.trailingOf = [](const QString &k) { return new FletchingDiagram(k, 28); };
        // Unlike the device and id pickers, this one has no empty choice, so a missing value is
        // ignored and the fletching stays as it was.
        items.onChanged = [st](const std::optional<QString> &k) {
            if (k)
                st->setFletching(*k);
        };
        auto *fletching = new OptionPickerField<QString>(o, std::move(items));
        fletching->setObjectName(QStringLiteral("fletchingPicker"));
        children.push_back(hbox({fletching, new FletchingDiagram(s.fletching(), 32)}));
        auto *estimate = new QPushButton(QStringLiteral("Estimate"));
        estimate->setObjectName(QStringLiteral("estimateWeight"));
        setButtonVariant(estimate, "elevated");
        connect(estimate, &QPushButton::clicked, this, [st] { st->estimateManualWeight(); });
        QWidget *estimateBody = vbox(
            {hbox({numberField(QStringLiteral("Shaft GPI"), QStringLiteral("gr/in"), s.manualArrowGpi(), false, {}, {},
                              QStringLiteral("gpi"), [st](const QString &t) { st->setManualArrowGpi(t); },
                              QStringLiteral("arrowGpi")),
                  numberField(QStringLiteral("Point weight"), QStringLiteral("gr"), s.manualArrowPoint(), false, {},
                              {}, QStringLiteral("point weight"), [st](const QString &t) { st->setManualArrowPoint(t); },
                              QStringLiteral("arrowPoint")),
                  estimate}),
             styledText(QStringLiteral("GPI × length above, plus the point and a typical insert/nock/vane allowance -- fills "
                                 "in Arrow weight above; edit it there if you know it's off."),
                  "muted", 0.9)});
        auto *tile = new ExpandTile(QStringLiteral("Don't have a scale? Estimate weight"),
                                    QStringLiteral("From the shaft's GPI and point weight instead of a finished-arrow "
                                                   "reading."));
        // A key not yet in the map reads as false, so this tile starts closed. The handler below
        // writes the user's choice back, and the next rebuild opens the tile the same way.
        const bool open = _open[QStringLiteral("estimate")];
        tile->setChecked(open);
        connect(tile, &ExpandTile::toggled, estimateBody, [this, estimateBody](bool on) {
            _open[QStringLiteral("estimate")] = on;
            estimateBody->setVisible(on);
        });
        children.push_back(vbox({tile, estimateBody}, 4));
        // Shown or hidden once it sits in its column: a widget with no parent yet
        // that is shown opens as a window of its own.
        estimateBody->setVisible(open);
    }
    const QString key = QStringLiteral("setup");
    // Setup starts open, unlike the other sections. The count() check is needed because _open[key]
    // alone would insert false for a missing key and close the section on the first draw.
    const bool open = _open.count(key) ? _open[key] : true;
    auto *section = new CollapsibleSection(QStringLiteral("Setup"), QStringLiteral("Microphone, bow and arrow."),
                                           children, open);
    section->setObjectName(QStringLiteral("setupSection"));
    connect(section, &ExpandableSection::expandedChanged, this, [this, key](bool on) { _open[key] = on; });
    return section;
}

// Distance and temperature each have a unit switch beside them. A switch sets the unit in the
// state, and the field's unit text is chosen from it when the page is next built, so the field
// itself is not changed in place.
QWidget *ChronoScreen::conditionsSection()
{
    ChronoScreenState *st = _state.get();
    const bool metric = st->metric(), celsius = st->celsius();
    // The limits 1 and 300 apply to the number as typed, in yards or in metres, whichever is
    // chosen.
    NumberField *distance = numberField(QStringLiteral("Distance to target"), metric ? QStringLiteral("m") : QStringLiteral("yd"),
                                        st->distanceText(), true, 1, 300, QStringLiteral("chrono distance"),
                                        [st](const QString &t) { st->setDistanceText(t); }, QStringLiteral("distance"));
    // Index 0 is yards and 1 is metres. The temperature switch below has the metric unit first, so
    // there index 0 means Celsius; each lambda must match the order of its texts.
    QWidget *distanceRow = hbox({distance, segments({QStringLiteral("yd"), QStringLiteral("m")}, metric ? 1 : 0,
                                                   QStringLiteral("distanceUnit"),
                                                   [st](int i) { st->setMetric(i == 1); })});
    NumberField *temperature =
        numberField(QStringLiteral("Air temperature"), celsius ? QStringLiteral("°C") : QStringLiteral("°F"),
                    st->temperatureText(), true, {}, {}, QStringLiteral("air temperature"),
                    [st](const QString &t) { st->setTemperatureText(t); }, QStringLiteral("temperature"));
    auto *thermometer = new QToolButton;
    thermometer->setObjectName(QStringLiteral("liveTemperature"));
    thermometer->setToolTip(QStringLiteral("Fill from current conditions here"));
    thermometer->setIcon(stockIcon(QStringLiteral("wb_sunny")));
    auto *fill = new RunState(thermometer, nullptr, RunState::Ring::primary);
    // Taken from the state, so a page rebuilt while the weather is still being fetched shows the
    // button as running again.
    fill->setRunning(st->weatherBusy());
    connect(fill, &RunState::run, this, [st] { st->useLiveTemperature(); });
    QWidget *temperatureRow =
        hbox({temperature, thermometer,
             segments({QStringLiteral("°C"), QStringLiteral("°F")}, celsius ? 0 : 1, QStringLiteral("temperatureUnit"),
                      [st](int i) { st->setCelsius(i == 0); })});
    const QString key = QStringLiteral("conditions");
    auto *section = new CollapsibleSection(
        QStringLiteral("Conditions"), QStringLiteral("Distance to target and air temperature."),
        {distanceRow, temperatureRow,
         helpHint(QStringLiteral("Measure distance with a tape, not a paced-off or rangefinder guess. At 20 yd, being "
                                 "off by one yard swings the reading by 15-20 fps. This is more than most other errors "
                                 "combined.Keep the microphone at the shooting line, roughly at arrow height, and "
                                 "shoot once per recording."))},
        _open[key]);
    section->setObjectName(QStringLiteral("conditionsSection"));
    connect(section, &ExpandableSection::expandedChanged, this, [this, key](bool on) { _open[key] = on; });
    return section;
}

QWidget *ChronoScreen::detectionSection()
{
    ChronoScreenState *st = _state.get();
    auto *autoStop = new QCheckBox(QStringLiteral("Audio auto-stop"));
    autoStop->setObjectName(QStringLiteral("audioAutoStop"));
    autoStop->setChecked(st->audioSpikeWanted());
    // Locked during a recording, like the pickers in Setup, so the way the recording ends is
    // settled before it starts.
    autoStop->setEnabled(st->phase() != ChronoPhase::recording);
    connect(autoStop, &QCheckBox::toggled, this, [st](bool on) { st->setAudioSpikeWanted(on); });
    const QString key = QStringLiteral("detection");
    auto *section = new CollapsibleSection(
        QStringLiteral("Detection"), QStringLiteral("Motion assist and audio auto-stop."),
        {autoStop, helpHint(QStringLiteral("The app stops recording by itself after the shot. Turn this off if it stops "
                                           "too early in a very noisy place."))},
        _open[key]);
    section->setObjectName(QStringLiteral("detectionSection"));
    connect(section, &ExpandableSection::expandedChanged, this, [this, key](bool on) { _open[key] = on; });
    return section;
}

// Called for each step of the glide, and directly by armBlock() and hideEvent(). Going through
// _armButton lets a glide carry on in a button that a rebuild has just made.
void ChronoScreen::paintArm(const QColor &fill)
{
    if (!_armButton)
        return;
    _armButton->setFill(fill);
}

// A glide does not go on while the page is out of sight. stop() leaves the colour where it was, so
// the target is painted by hand; otherwise the button would come back in a mixed colour.
void ChronoScreen::hideEvent(QHideEvent *event)
{
    if (_armLook->state() != QAbstractAnimation::Stopped) {
        _armLook->stop();
        paintArm(_armTarget);
    }
    QWidget::hideEvent(event);
}

// Builds the Arm button and, below it, the progress or status line, then the cards that apply at
// the moment. The button is new after each rebuild while _armLook and _armTarget stay, so the code
// first works out which colour the new button must start with.
QWidget *ChronoScreen::armBlock()
{
    ChronoScreenState &s = *_state;
    const bool recording = s.phase() == ChronoPhase::recording;
    const bool analyzing = s.phase() == ChronoPhase::analyzing;
    const ChronoColors colors = ChronoColors::of(this);
    auto *block = new QWidget;
    auto *col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *arm = new ChronoArmButton;
    arm->setObjectName(QStringLiteral("armButton"));
    arm->setLook(analyzing   ? ChronoArmButton::Look::analyzing
                 : recording ? ChronoArmButton::Look::recording
                             : ChronoArmButton::Look::idle);
    arm->setInk(colors.onPrimary);
    // Only recording has a colour of its own. Analysing shares the primary colour with idle, so
    // going from one to the other changes the button's look but starts no glide.
    const QColor fill = recording ? colors.error : colors.primary;
    _armButton = arm;
    const bool moving = _armLook->state() == QAbstractAnimation::Running;
    // The colour is set at once on the first draw, when there is nothing to glide from, on a page
    // that is not visible, and when the user asked for reduced motion.
    if (!_armTarget.isValid() || !isVisible() || AccessibilitySettings::instance().reducedMotion()) {
        _armLook->stop();
        _armTarget = fill;
        paintArm(fill);
    } else if (fill != _armTarget) {
        // Glide from wherever the button is now, also from part way through a change.
        const QColor from = moving ? _armLook->currentValue().value<QColor>() : _armTarget;
        // The order matters: `from` was read before the stop, and _armTarget is changed before the
        // start, so that a rebuild during the glide finds its target already reached for. The new
        // button is painted with `from`, as it would otherwise show its own colour until the first
        // step.
        _armLook->stop();
        _armLook->setStartValue(from);
        _armLook->setEndValue(fill);
        _armTarget = fill;
        paintArm(from);
        _armLook->start();
    } else {
        // The page was rebuilt for another reason and the target is the same. If that happens 100
        // ms into the 250 ms glide, the new button takes the mixed colour of that moment and the
        // running animation brings it to the end in the remaining 150 ms; a restart would make it
        // jump.
        paintArm(moving ? _armLook->currentValue().value<QColor>() : fill);
    }
    // The phase is read at the click, not when the button was built, because a rebuild is deferred
    // and the button may be a little older than the state. A click during analysis does nothing.
    connect(arm, &ChronoArmButton::clicked, this, [this] {
        if (_state->phase() == ChronoPhase::recording)
            _state->stop();
        else if (_state->phase() == ChronoPhase::idle)
            _state->start();
    });
    col->addWidget(arm, 0, Qt::AlignHCenter);
    // The glow's room around the circle stands for the gaps above and below it.
    auto *below = new QVBoxLayout;
    below->setSpacing(12);
    col->addLayout(below);
    if (analyzing) {
        AnalysisProgress::Options o;
        o.message = QStringLiteral("Finding your shot in the recording…");
        o.compact = true;
        o.seed = 1;
        auto *progress = new AnalysisProgress(o);
        progress->setObjectName(QStringLiteral("analysisProgress"));
        below->addWidget(progress, 0, Qt::AlignHCenter);
    } else {
        QString status;
        if (recording) {
            // The first match decides: a shot that was heard wins over the time. Without one, the
            // "Ready" text stands for the first 20 s, with wording that depends on auto-stop, and
            // from 20 s on the hint about the microphone takes its place.
            if (s.shotHeard())
                status = QStringLiteral("Got the shot -- finishing up…");
            else if (s.elapsedS() < 20)
                status = s.audioSpikeWanted()
                             ? QStringLiteral("Ready. Get set and shoot; it stops by itself a moment after the shot.")
                             : QStringLiteral("Ready. Get set and shoot, then tap stop when it lands.");
            else
                status = QStringLiteral("Nothing heard yet. Keep the microphone near the bow. It gives up by itself "
                                        "after a minute.");
        } else if (s.refining()) {
            status = QStringLiteral("Taking a closer look at that recording…");
        } else {
            status = s.audioSpikeWanted() ? QStringLiteral("Tap to arm, then shoot. It stops by itself.")
                                          : QStringLiteral("Tap to arm, shoot, tap to stop.");
        }
        QLabel *line = styledText(status);
        line->setObjectName(QStringLiteral("status"));
        line->setAlignment(Qt::AlignHCenter);
        below->addWidget(line);
    }
    // Tested apart from the phase, so the user can end the closer look whenever one is under way.
    // skipRefine() leaves what happens to the reading to the state.
    if (s.refining()) {
        auto *keep = new QPushButton(QStringLiteral("Keep this reading"));
        keep->setObjectName(QStringLiteral("keepReading"));
        setButtonVariant(keep, "text");
        connect(keep, &QPushButton::clicked, this, [this] { _state->skipRefine(); });
        below->addWidget(keep, 0, Qt::AlignHCenter);
    }
    // Showing this card sends nothing; the details go out only when the button is clicked.
    if (s.autoStopMissed()) {
        QFrame *missed = card(QStringLiteral("autoStopMissed"));
        auto *m = new QVBoxLayout(missed);
        m->addWidget(styledText(QStringLiteral("Auto-stop didn't catch that shot"), nullptr, 1.0, 600));
        m->addWidget(styledText(QStringLiteral("The reading is fine, but the recording had to be stopped by hand. Send the "
                                         "details (the sound levels from this recording) so it can be fixed."),
                          "muted", 0.9));
        auto *send = new QPushButton(QStringLiteral("Send details"));
        send->setObjectName(QStringLiteral("sendDetails"));
        setButtonVariant(send, "text");
        connect(send, &QPushButton::clicked, this, [this] { _state->sendAutoStopDiagnostics(); });
        m->addWidget(send, 0, Qt::AlignRight);
        below->addWidget(missed);
    }
    if (s.error()) {
        // rebuild() finds this card and its label by the names "errorCard" and "errorText". If
        // either is renamed here alone, a new error is no longer scrolled into view correctly.
        QFrame *error = card(QStringLiteral("errorCard"));
        auto *e = new QVBoxLayout(error);
        QLabel *t = styledText(*s.error());
        t->setObjectName(QStringLiteral("errorText"));
        e->addWidget(t);
        coloured(error, colors.errorContainer, colors.onErrorContainer);
        below->addWidget(error);
    }
    return block;
}

// Shows the envelope with the reading and trim, and below it the manual controls. The chart needs
// no reading: build() asks only for an envelope, so a recording in which no shot was found can
// still be inspected and searched again with other settings.
QWidget *ChronoScreen::recordingBlock()
{
    ChronoScreenState *st = _state.get();
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("recordingBlock"));
    auto *col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    auto *full = new QToolButton;
    full->setObjectName(QStringLiteral("openFullscreen"));
    full->setIcon(stockIcon(QStringLiteral("open_in_new")));
    full->setToolTip(QStringLiteral("Fullscreen (landscape)"));
    connect(full, &QToolButton::clicked, this, [this] { openFullscreen(); });
    col->addWidget(new SectionHeader(QStringLiteral("Recording"), full));
    QFrame *box = card(QStringLiteral("recordingCard"));
    auto *in = new QVBoxLayout(box);
    in->setContentsMargins(12, 12, 12, 12);
    auto *chart = new EnvelopeChart(st->envelope(), st->reading(), st->trimStart(), st->trimEnd());
    chart->setObjectName(QStringLiteral("envelopeChart"));
    in->addWidget(chart);
    if (st->autoMode()) {
        in->addWidget(styledText(QStringLiteral("Auto-detected -- no sensitivity or scope needed."), "muted", 0.9));
    } else {
        auto *reset = new QPushButton(QStringLiteral("Reset to auto"));
        reset->setObjectName(QStringLiteral("resetToAuto"));
        setButtonVariant(reset, "text");
        connect(reset, &QPushButton::clicked, this, [st] { st->resetToAuto(); });
        in->addWidget(hbox({styledText(QStringLiteral("Manual override.")), reset}));
    }
    // Manual sensitivity and scope.
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("sensitivitySlider"));
    slider->setRange(2, 30);
    // Set before valueChanged is connected. The other way round, each rebuild would start a new
    // analysis just by putting the slider in place.
    slider->setValue(int(std::lround(st->sensitivity())));
    connect(slider, &QSlider::valueChanged, this, [st](int v) {
        // The value is stored before the analysis is asked for, since reanalyze() is given no
        // value of its own.
        st->setSensitivity(v);
        st->reanalyze();
    });
    auto *value = new QLabel(QString::number(st->sensitivity(), 'f', 0));
    value->setMinimumWidth(28);
    const double duration = st->recordingSeconds();
    constexpr int steps = 1000;
    const double from = st->trimStart().value_or(0.0), to = st->trimEnd().value_or(duration);
    auto *scopeRange = new RangeSlider;
    scopeRange->setObjectName(QStringLiteral("scopeRange"));
    scopeRange->setRange(0, steps);
    // Turns seconds into slider steps. In a 5 s recording a trim from 1.25 s to 4 s gives 250 and
    // 800. A recording of zero length cannot be divided by, so the handles then stand at 0 and
    // 1000.
    scopeRange->setValues(duration > 0 ? int(std::lround(from / duration * steps)) : 0,
                          duration > 0 ? int(std::lround(to / duration * steps)) : steps);
    // Redrawing rebuilds this block, so the scope is applied once a move is done.
    connect(scopeRange, &RangeSlider::valuesCommitted, this, [st, duration](int a, int b) {
        // The way back from steps to seconds: with 5 s, handles at 250 and 800 give 1.25 s and 4
        // s. `duration` is the length at the time this block was built, the same one that placed
        // the handles.
        st->setTrim(duration * a / steps, duration * b / steps);
        st->rescope();
    });
    auto *scopeReset = new QPushButton(QStringLiteral("Reset"));
    scopeReset->setObjectName(QStringLiteral("scopeReset"));
    setButtonVariant(scopeReset, "text");
    // Reset is off only when there is nothing to undo: automatic mode, no trim on either side and
    // no error. An error alone is enough to keep it usable.
    scopeReset->setEnabled(!(st->autoMode() && !st->trimStart() && !st->trimEnd() && !st->error()));
    connect(scopeReset, &QPushButton::clicked, this, [st] { st->resetToAuto(); });
    QWidget *manual = vbox(
        {styledText(QStringLiteral("Sensitivity: how loud a sound must be to count. Lower hears quieter sounds, higher ignores "
                             "them. Scope: the stretch of the recording that is searched for your shot."),
              "muted", 0.9),
         hbox({new QLabel(QStringLiteral("Sensitivity")), slider, value}),
         hbox({new QLabel(QStringLiteral("Scope")), new QLabel(QString::number(from, 'f', 2) + QStringLiteral("s")),
              scopeRange, new QLabel(QString::number(to, 'f', 2) + QStringLiteral("s")), scopeReset})});
    auto *tile = new ExpandTile(QStringLiteral("Manual sensitivity / scope"),
                                QStringLiteral("For the rare recording auto-detect can't make sense of."));
    tile->setObjectName(QStringLiteral("manualTile"));
    const bool open = _open[QStringLiteral("manual")];
    tile->setChecked(open);
    // `manual` is the receiver, so the connection ends with the panel it shows and hides. The
    // choice goes into _open, where it outlasts both.
    connect(tile, &ExpandTile::toggled, manual, [this, manual](bool on) {
        _open[QStringLiteral("manual")] = on;
        manual->setVisible(on);
    });
    in->addWidget(tile);
    in->addWidget(manual);
    // Once it has a parent: shown before, it would open as a window of its own.
    manual->setVisible(open);
    col->addWidget(box);
    col->addSpacing(4);
    col->addWidget(helpHint(QStringLiteral(
        "Green means release. Amber means impact. The red line shows how loud a sound must be to count. Dimmed edges "
        "are not searched.If auto-detect ever latches onto the wrong sound, open Manual sensitivity/scope above to fix "
        "it by hand.")));
    return block;
}

// Needs a reading, which build() has checked. Around the card it adds the notes that apply to this
// reading and the button with which the user can dispute it.
QWidget *ChronoScreen::resultBlock()
{
    ChronoScreenState *st = _state.get();
    // The "Use" callback holds this shared pointer, so it applies the reading printed on its card
    // even if the state has moved on to another one by the time of the click.
    const std::shared_ptr<const ChronoReading> reading = st->reading();
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("resultBlock"));
    auto *col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new SectionHeader(QStringLiteral("Result")));
    QPointer<ChronoScreen> self(this);
    col->addWidget(new ChronoReadingCard(*reading, [self, reading] {
        if (self)
            self->_state->useForBow(*reading);
    }, true));
    // This compares the pointers, not the figures. The note appears only if the reading on show is
    // the very object the state keeps as aiReading(); a separate reading with the same speed would
    // not bring it up.
    if (reading == st->aiReading())
        col->addWidget(styledText(QStringLiteral("Updated after a closer look at the recording, so this may differ from the "
                                           "first number you saw."),
                            "muted", 0.9));
    // What goes along with a disagreement besides the last record: the level trace and the lines
    // of the live log. Each level passes through ChronoPhysics::nearest and is stored as an
    // integer, so the array holds no fractions.
    MetricMap extra;
    QCborArray levels;
    for (double v : st->levelTrace())
        levels.append(qint64(ChronoPhysics::nearest(v)));
    extra.insert(QStringLiteral("levels"), levels);
    QCborArray log;
    for (const QString &line : st->liveLog())
        log.append(line);
    extra.insert(QStringLiteral("live_log"), log);
    FlagReferenceField reference;
    reference.key = QStringLiteral("reference_fps");
    reference.label = QStringLiteral("Speed from another chronograph (fps), if you have one");
    auto *disagree = new DisagreeButton(st->lastRecord(), {}, extra, reference);
    disagree->setObjectName(QStringLiteral("disagree"));
    col->addWidget(disagree, 0, Qt::AlignRight);
    if (st->sanityNote()) {
        QFrame *note = card(QStringLiteral("sanityNote"));
        auto *n = new QHBoxLayout(note);
        auto *warn = new QLabel;
        warn->setPixmap(stockIcon(QStringLiteral("error")).pixmap(20, 20));
        n->addWidget(warn);
        n->addWidget(styledText(*st->sanityNote()), 1);
        const ChronoColors c = ChronoColors::of(this);
        coloured(note, c.errorContainer, c.onErrorContainer);
        col->addWidget(note);
    }
    // Explains the at-the-bow figure, so it is left out when the reading has none. Which text is
    // used depends on whether the state has a density altitude from the barometer.
    if (reading->launchSpeedFps) {
        const std::optional<double> da = st->baroDensityAltitudeFt();
        col->addWidget(styledText(da ? QStringLiteral("At-the-bow estimate uses this phone's barometer for air density "
                                                "(density altitude %1 ft).")
                                     .arg(ChronoPhysics::nearest(*da))
                               : QStringLiteral("At-the-bow estimate assumes sea-level air density."),
                            "muted", 0.9));
    }
    return block;
}

// Chooses between two lists. With a bow picked, it shows that bow's saved readings and maybe a
// calibration offer, and returns a block even if both are empty. Without a bow, it shows the
// unsaved readings of this session once there are two. Otherwise it returns null and build() adds
// nothing.
QWidget *ChronoScreen::historyArea()
{
    ChronoScreenState *st = _state.get();
    QPointer<ChronoScreen> self(this);
    if (st->bowId()) {
        auto *block = new QWidget;
        block->setObjectName(QStringLiteral("historyArea"));
        auto *col = new QVBoxLayout(block);
        col->setContentsMargins(0, 0, 0, 0);
        const std::optional<BowProfile> bow = st->profiles().bowById(st->bowId());
        const std::optional<ArrowProfile> arrow = st->selectedArrow();
        // The ids may be set while the profile behind one of them is gone, so both must also be
        // found. The Calibrate handler relies on this when it dereferences its copies.
        if (st->arrowId() && bow && arrow) {
            if (const auto pair = st->calibrationPairFor(*st->bowId(), st->arrowId())) {
                // The pair holds the farther reading first, while the text names the nearer one
                // first: readings at 50 and 20 yd are announced as "at 20 and 50 yd". Mind the
                // order if either side changes.
                const auto [far, near] = *pair;
                QFrame *offer = card(QStringLiteral("calibrationOffer"));
                auto *o = new QVBoxLayout(offer);
                o->addWidget(styledText(QStringLiteral("This arrow has shots on file at %1 and %2 %3 -- fit a real drag "
                                                 "coefficient from them instead of the starting guess.")
                                      .arg(QString::number(near.distance, 'f', 0), QString::number(far.distance, 'f', 0),
                                           near.metric ? QStringLiteral("m") : QStringLiteral("yd"))));
                auto *calibrate = new QPushButton(QStringLiteral("Calibrate"));
                calibrate->setObjectName(QStringLiteral("calibrate"));
                connect(calibrate, &QPushButton::clicked, this, [st, bow, arrow, near, far] {
                    st->calibrateFromChronoHistory(*bow, *arrow, near, far);
                });
                o->addWidget(calibrate, 0, Qt::AlignRight);
                const ChronoColors c = ChronoColors::of(this);
                coloured(offer, c.secondaryContainer, c.onSecondaryContainer);
                col->addWidget(offer);
            }
        }
        const QList<ChronoReadingEntry> saved = st->history() ? st->history()->forBow(*st->bowId()) : QList<ChronoReadingEntry>();
        if (!saved.isEmpty()) {
            col->addWidget(new SectionHeader(QStringLiteral("History")));
            // Computed once over all the saved readings and passed to each card as well, so that
            // cards and summary rest on the same figures. It can come back empty; then there is no
            // summary, and the cards are still listed.
            const std::optional<ChronoHistoryAnalysis> analysis = ChronoHistoryAnalysis::compute(saved);
            if (analysis) {
                QFrame *summary = card(QStringLiteral("historySummary"));
                auto *sm = new QVBoxLayout(summary);
                sm->setContentsMargins(16, 16, 16, 16);
                // The count is filled in by itself first. That leaves %2 and %3 as the lowest
                // markers, which the second call fills together. A mean of 281.6 reads "282" and a
                // scatter of 6.27 reads "6.3".
                sm->addWidget(styledText(QStringLiteral("%1 saved readings -- avg %2 fps (typical scatter about %3 fps).")
                                       .arg(saved.size())
                                       .arg(QString::number(analysis->mean, 'f', 0), QString::number(analysis->sd, 'f', 1))));
                if (analysis->trend) {
                    QLabel *trend = styledText(*analysis->trend, "muted", 0.9);
                    trend->setObjectName(QStringLiteral("trend"));
                    sm->addSpacing(6);
                    sm->addWidget(trend);
                }
                col->addWidget(summary);
            }
            // Not null where it is used: without a repository `saved` is empty and this branch is
            // not reached.
            ChronoReadingRepository *history = st->history();
            for (const ChronoReadingEntry &entry : saved) {
                const std::optional<qint64> id = entry.id;
                col->addWidget(new ChronoHistoryEntryCard(entry, analysis, [self, history, id] {
                    // A reading without an id has no row to remove. After a removal the card is
                    // not taken away here; the repository's change signal, connected in the
                    // constructor, brings the rebuild that drops it.
                    if (!id)
                        return;
                    // An exception must not escape into Qt's event handling, which this callback
                    // is run from. A failure is logged in any case, but the message needs the
                    // screen, which may be gone by then.
                    try {
                        history->remove(*id);
                    } catch (const std::exception &e) {
                        ErrorLog::record(QStringLiteral("Chrono delete"), e);
                        if (self)
                            showMessageBar(self, QStringLiteral("Couldn't delete that reading."), 4000);
                    }
                }));
            }
        }
        return block;
    }
    // One reading alone makes no list, since the loop below leaves out the first entry.
    if (st->readings().size() >= 2) {
        auto *block = new QWidget;
        block->setObjectName(QStringLiteral("sessionSection"));
        auto *col = new QVBoxLayout(block);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(new SectionHeader(QStringLiteral("This session")));
        if (const std::optional<QString> stats = st->sessionStats()) {
            QLabel *l = styledText(*stats, "muted", 0.9);
            l->setObjectName(QStringLiteral("sessionStats"));
            col->addWidget(l);
            col->addSpacing(10);
        }
        // Starts at 1, so entry 0 gets no card here. With three readings, cards are made for
        // entries 1 and 2, in the order the state keeps them.
        for (std::size_t i = 1; i < st->readings().size(); ++i) {
            // A copy, because the card's callback may run after the state's list has changed, when
            // an index or a reference could point at another reading.
            const ChronoReading r = st->readings()[i];
            col->addWidget(new ChronoReadingCard(r, [self, r] {
                if (self)
                    self->_state->useForBow(r);
            }, false));
        }
        return block;
    }
    return nullptr;
}

// Opens the fullscreen page on the present recording with the present settings as its starting
// point. Sensitivity and scope chosen there come back only through the result, so leaving the page
// by Escape applies none of them here.
void ChronoScreen::openFullscreen()
{
    // The button was built while there was an envelope, but rebuilds are deferred and the state
    // may have moved on before the click.
    if (!_state->envelope())
        return;
    ChronoScreenState *st = _state.get();
    ChronoFullscreenState page(st->envelope(), st->sensitivity(), st->trimStart(), st->trimEnd(),
                               [st](std::optional<double> s, std::optional<double> a, std::optional<double> b) {
                                   // The fullscreen page has no detector of its own; it asks this
                                   // screen's state to search with the sensitivity and scope it
                                   // passes in.
                                   return st->detect(s, a, b);
                               });
    QPointer<ChronoScreen> self(this);
    // The call may return while the page is still open, so the handler checks that the screen
    // still exists, and that there is a result at all, before it applies anything.
    _parts.openFullscreen(this, std::move(page), [self](std::optional<ChronoFullscreenResult> result) {
        if (self && result)
            self->_state->applyFullscreen(*result);
    });
}
