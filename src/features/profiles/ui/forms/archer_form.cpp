/*
 * Edits an archer profile, either a new one or one already stored. The constructor copies the
 * archer into members and builds the fields; pickers write back into those members, while name,
 * location and goals stay in their widgets until they are read. ownedChanges() gathers both kinds,
 * and formArcher() lays them over the archer the form was opened with. _save() compares that
 * result with _opened, the snapshot taken at the end of construction, to store just what the user
 * changed. Writing to the store may destroy the form, so _save() and remove() check a QPointer
 * before touching it again.
 */
#include "features/profiles/ui/forms/archer_form.h"

#include "data/archer_repository.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/profile_rules.h"
#include "features/profiles/ui/profile_widgets.h"
#include "sensors/location_lookup.h"
#include "support/timer_scheduler.h"
#include "widgets/archer_avatar.h"
#include "widgets/location_field.h"
#include "widgets/brand/brand_marks.h"
#include "support/error_log.h"
#include "support/form_rules.h"
#include "support/media_names.h"
#include "support/service_registry.h"
#include "support/sync_trigger.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/expandable_section.h"
#include "widgets/flow_row.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/message_bar.h"
#include "widgets/multi_line_field.h"
#include "widgets/option_picker.h"
#include "widgets/photo_field.h"
#include "widgets/required_text_field.h"
#include "widgets/system_dialog.h"
#include "widgets/keyboard/tap_keys.h"
#include "widgets/run_state.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace profiles;

namespace {

// A preset avatar inside its selection ring; a click picks it.
class PresetChoice : public QWidget
{
public:
    // `picked` must be set, since keys and mouse call it unchecked. The avatar starts without a
    // name and gets it from the form's redrawName(). It sits 4 px in, which leaves the edge free
    // for the ring.
    PresetChoice(int preset, std::function<void()> picked, QWidget *parent)
        : QWidget(parent), _picked(std::move(picked))
    {
        setFixedSize(48, 48);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Preset ") + QString::number(preset));
        setAccessibleName(toolTip());
        TapKeys::install(this, [this] { _picked(); });
        avatar = new ArcherAvatar(QStringLiteral("preset:") + QString::number(preset), QString(), 20, this);
        avatar->move(4, 4);
    }
    // Changes the ring and nothing else; it does not call the callback, so the form can set it
    // while redrawing.
    void setSelected(bool selected)
    {
        _selected = selected;
        update();
    }
    bool selected() const { return _selected; }
    ArcherAvatar *avatar;

protected:
    void mouseReleaseEvent(QMouseEvent *) override { _picked(); }
    void paintEvent(QPaintEvent *) override
    {
        if (!_selected)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2.5));
        // Moved in by 1.5 px, a little more than half the 2.5 px pen, so the ring is not cut at
        // the widget's edge.
        painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }

private:
    std::function<void()> _picked;
    bool _selected = false;
};

} // namespace

// Builds the fields in one of two orders: on the first run name and style stand open and the rest
// is folded away, otherwise all are shown. The options are moved into _options, so everything
// below reads from there and not from the parameter.
ArcherForm::ArcherForm(ServiceRegistry &services, ArcherFormOptions options, QWidget *parent)
    : QWidget(parent), _services(services), _options(std::move(options))
{
    const std::optional<ArcherProfile> &archer = _options.archer;
    _birthDate = archer && archer->birthDate ? std::optional<QDate>(archer->birthDate->date()) : std::nullopt;
    // A stored archer's address is kept even when it is empty; the suggestion is for a new archer.
    _email = archer ? archer->email : _options.suggestedEmail.value_or(QString());
    _sex = archer ? archer->sex : QString();
    _style = archer ? archer->style : QString();
    _experience = archer ? archer->experience : QStringLiteral("beginner");
    _rightHanded = archer ? archer->rightHanded : true;
    // A new archer starts with a preset derived from the time the form was opened, so there is an
    // avatar before the user picks one.
    _avatar = archer ? archer->avatar : presetAvatarAt(_options.openedAt);
    _radius = archer ? archer->eventRadiusMiles : 250;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(12);
    outer->addLayout(column);

    // Preview avatar with the upload badge at its lower right.
    auto *previewBox = new QWidget;
    previewBox->setFixedSize(104, 100);
    _preview = new ArcherAvatar(_avatar, archer ? archer->name : _options.suggestedName.value_or(QString()), 48,
                                previewBox);
    auto *badge = new PhotoEditBadge(QStringLiteral("Upload a photo"), previewBox);
    badge->move(64, 60);
    connect(badge, &QAbstractButton::clicked, this, &ArcherForm::upload);
    column->addWidget(previewBox, 0, Qt::AlignHCenter);

    // Built ahead of the layout because its place differs: inside the fold on the first run, under
    // the preview otherwise. It has no parent until one of the two takes it.
    auto *uploadAndPresets = new QWidget;
    {
        auto *box = new QVBoxLayout(uploadAndPresets);
        box->setContentsMargins(0, 0, 0, 0);
        auto *uploadButton = tonalButton(QStringLiteral("Upload photo"));
        connect(uploadButton, &QPushButton::clicked, this, &ArcherForm::upload);
        box->addWidget(uploadButton, 0, Qt::AlignHCenter);
        auto *pick = mutedLabel(QStringLiteral("Or pick a preset"));
        pick->setAlignment(Qt::AlignCenter);
        box->addWidget(pick);
        box->addWidget(presetRow());
    }

    _nameField = new RequiredTextField(requiredName(QStringLiteral("Name"), true));
    _nameField->setText(archer ? archer->name : _options.suggestedName.value_or(QString()));
    // Connected after the text is set, so filling in the name does not redraw the avatars here;
    // the call near the end of the constructor does that once.
    connect(_nameField, &RequiredTextField::edited, this, &ArcherForm::redrawName);

    LocationField::Options place;
    place.hint = QStringLiteral("ZIP/postal code or City, State");
    // Must agree with _save(), which checks the location under the same condition.
    place.required = !_options.firstRun;
    place.autoLocate = true;
    place.text = archer ? archer->location : QString();
    // Both services come from find() and may be null.
    _location = new LocationField(std::move(place), nullptr, _services.find<LocationLookup>(),
                                  _services.find<TimerScheduler>());
    QWidget *location = _location;

    _goals = new MultiLineField(archer ? archer->goals : QString());
    // Tab moves on to the next control instead of putting a tab character into the text.
    _goals->setTabChangesFocus(true);
    _goals->setPlaceholderText(QStringLiteral("e.g. shoot a 300 at Vegas, first ASA podium, tighter groups at 60"));
    _goals->setFixedHeight(plainTextLinesHeight(_goals, 3));
    auto *goals = new QWidget;
    {
        auto *box = new QVBoxLayout(goals);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new QLabel(QStringLiteral("Goals")));
        box->addWidget(_goals);
    }

    column->addWidget(_nameField);
    if (_options.firstRun) {
        column->addWidget(styleField());
        _more = new CollapsibleSection(
            QStringLiteral("More about you (optional)"),
            QStringLiteral("Photo, birthday, location, experience. You can add these any time."),
            {uploadAndPresets, birthAndSexRow(), location, radiusField(), handednessRow(), experienceField(), goals});
        // Logged when the section opens; closing it is not counted.
        connect(_more, &ExpandableSection::expandedChanged, this, [this](bool open) {
            if (open)
                logFunnel(QStringLiteral("profile_more_opened"));
        });
        column->addWidget(_more);
    } else {
        // The column holds the preview at 0 and the name at 1 by now, so inserting at 1 puts the
        // upload part between them.
        column->insertWidget(1, uploadAndPresets);
        column->addWidget(birthAndSexRow());
        column->addWidget(location);
        column->addWidget(radiusField());
        column->addWidget(styleField());
        column->addWidget(handednessRow());
        column->addWidget(experienceField());
        column->addWidget(goals);
    }

    _problem = new FormProblem;
    column->addWidget(_problem);

    const bool existing = archer.has_value();
    FormActionsOptions actions;
    actions.onSave = [this] { _save(); };
    actions.saveLabel = existing ? QStringLiteral("Save") : QStringLiteral("Create profile");
    actions.cancelLabel = existing ? QStringLiteral("Back") : _options.secondaryLabel;
    // The second button's action is set for a new archer alone; an existing one just gets the
    // label "Back".
    if (!existing && _options.onSecondary)
        actions.onCancel = _options.onSecondary;
    if (existing && _options.allowDelete) {
        // Title and message go along to FormActions, as remove() itself deletes without asking.
        actions.onDelete = [this] { remove(); };
        actions.deleteTitle = QStringLiteral("Delete profile?");
        actions.deleteMessage = archer->name
                                + QStringLiteral("'s gear list goes with it. Bows, arrows, tapes and rounds are kept.");
    }
    _actions = new FormActions(actions);
    column->addWidget(_actions);
    if (_options.firstRun) {
        _skip = textButton(QStringLiteral("Skip for now"));
        // Shares _save() with the main button, with validation left out. The RunState made here is
        // the one setSaving() looks up again from the button.
        connect(new RunState(_skip), &RunState::run, this, [this] { _save(true); });
        column->addWidget(_skip, 0, Qt::AlignHCenter);
    }
    // Needs the name field, the preview and the presets, so it comes after all of them are built.
    redrawName();
    if (existing)
        _opened = formArcher();
}

// Fills _presets and _presetRings in step, so that position i in both is the preset "preset:i",
// from 0 to 9. redrawName() relies on that order.
QWidget *ArcherForm::presetRow()
{
    auto *row = new QWidget;
    // A narrow form wraps the presets onto more lines: none is cut at the edge.
    auto *layout = new FlowRow(row, 4, 4);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int preset = 0; preset < 10; ++preset) {
        const QString key = QStringLiteral("preset:") + QString::number(preset);
        auto *choice = new PresetChoice(preset, [this, key] {
            // The choice is kept in the form and reaches the store with the next save. The redraw
            // moves the ring and updates the preview.
            _avatar = key;
            redrawName();
        }, row);
        _presets.push_back(choice->avatar);
        _presetRings.push_back(choice);
        layout->addWidget(choice);
    }
    return row;
}

QWidget *ArcherForm::birthAndSexRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const QDate today = QDate::currentDate();
    // The dates are counted from today: in 2030 they would be 1 January 1920, today, and 1 January
    // 2005.
    auto *birth = new DateButton(QStringLiteral("Date of birth"), _birthDate, QDate(today.year() - 110, 1, 1), today,
                                 QDate(today.year() - 25, 1, 1));
    connect(birth, &DateButton::picked, this, [this](const QDate &date) { _birthDate = date; });
    layout->addWidget(birth, 1);

    OptionPickerField<QString>::Items sex;
    for (const QString &value : archerSexes())
        sex.options.push_back(value);
    sex.labelOf = [](const QString &value) { return sexLabel(value); };
    // An empty sex is passed on as a value, unlike an empty style, which leaves its picker unset.
    sex.value = _sex;
    sex.onChanged = [this](const std::optional<QString> &value) { _sex = value.value_or(QString()); };
    OptionPickerFieldBase::Options sexOptions;
    sexOptions.label = QStringLiteral("Sex");
    sexOptions.helper = QStringLiteral("Optional");
    layout->addWidget(new OptionPickerField<QString>(sexOptions, std::move(sex)), 1);
    return row;
}

QWidget *ArcherForm::radiusField()
{
    OptionPickerField<int>::Items radius;
    radius.options = radiusChoices();
    radius.labelOf = [](int miles) { return radiusLabel(miles); };
    // shownRadius() affects the picker alone. _radius keeps the stored number until the user picks
    // another, so saving an untouched form does not alter it.
    radius.value = shownRadius(_radius);
    radius.onChanged = [this](const std::optional<int> &value) { _radius = value.value_or(250); };
    OptionPickerFieldBase::Options options;
    options.label = QStringLiteral("Show nearby within");
    options.helper = QStringLiteral("How far to look for tournaments and clubs");
    return new OptionPickerField<int>(options, std::move(radius));
}

QWidget *ArcherForm::styleField()
{
    OptionPickerField<QString>::Items style;
    for (const QString &value : archerStyles())
        style.options.push_back(value);
    style.labelOf = [](const QString &value) { return value; };
    // Left unset for an empty style, so that the picker has no value and can show its placeholder.
    if (!_style.isEmpty())
        style.value = _style;
    style.onChanged = [this](const std::optional<QString> &value) { _style = value.value_or(QString()); };
    // Checks _style and ignores the argument, so whatever changes the picker has to update _style
    // too, as onChanged and setStyleValue() do.
    style.validator = [this](const std::optional<QString> &) -> std::optional<QString> {
        if (_style.isEmpty())
            return QStringLiteral("Required");
        return std::nullopt;
    };
    OptionPickerFieldBase::Options options;
    options.label = QStringLiteral("Style of archery");
    options.placeholder = QStringLiteral("Choose a style");
    options.required = true;
    _styleField = new OptionPickerField<QString>(options, std::move(style));
    return _styleField;
}

// Sets member and picker together: the member is what gets validated and saved, the picker is what
// is seen. An empty text clears the choice.
void ArcherForm::setStyleValue(const QString &style)
{
    _style = style;
    _styleField->setValue(style.isEmpty() ? std::nullopt : std::optional<QString>(style));
}

QWidget *ArcherForm::handednessRow()
{
    // Segment 0 is right-handed, both for the initial position and in the callback; swapping the
    // labels means changing both.
    return segmentRow({QStringLiteral("Right-handed"), QStringLiteral("Left-handed")}, _rightHanded ? 0 : 1,
                      [this](int index) { _rightHanded = index == 0; });
}

QWidget *ArcherForm::experienceField()
{
    OptionPickerField<QString>::Items experience;
    for (const QString &value : experienceLevels())
        experience.options.push_back(value);
    experience.labelOf = [](const QString &value) { return experienceTitle(value); };
    experience.subtitleOf = [](const QString &value) { return std::optional<QString>(experienceDescription(value)); };
    // A stored level that is not in the list is shown as beginner, while _experience keeps the
    // stored word until the user picks.
    experience.value = experienceLevels().contains(_experience) ? _experience : QStringLiteral("beginner");
    experience.onChanged = [this](const std::optional<QString> &value) {
        _experience = value.value_or(QStringLiteral("beginner"));
        // The note is created further down, after the picker, so this callback must not run before
        // the function has finished.
        _experienceNote->setText(experienceDescription(_experience));
    };
    OptionPickerFieldBase::Options options;
    options.label = QStringLiteral("Experience");
    auto *field = new OptionPickerField<QString>(options, std::move(experience));
    _experienceNote = mutedLabel(experienceDescription(_experience));
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(field);
    column->addWidget(_experienceNote);
    return box;
}

// Brings each avatar up to date with the current name and choice. With _avatar at "preset:3" the
// ring goes to position 3; an uploaded photo starts with "file:", matches no preset and so clears
// all the rings.
void ArcherForm::redrawName()
{
    const QString name = _nameField->text();
    _preview->setProfile(_avatar, name);
    for (std::size_t i = 0; i < _presets.size(); ++i) {
        const QString key = QStringLiteral("preset:") + QString::number(i);
        _presets[i]->setProfile(key, name);
        // The cast holds because presetRow() puts nothing but PresetChoice widgets into this list.
        static_cast<PresetChoice *>(_presetRings[i])->setSelected(_avatar == key);
    }
}

// Sets the flag that keeps _save() from starting twice and shows the same state on the buttons.
// The skip button exists on the first run alone.
void ArcherForm::setSaving(bool saving)
{
    _saving = saving;
    _actions->setBusy(saving);
    if (_skip)
        RunState::of(_skip)->setRunning(saving);
}

// Without a FunnelSink the event is dropped, so callers need not check.
void ArcherForm::logFunnel(const QString &event, const QJsonObject &properties)
{
    if (auto *funnel = _services.find<FunnelSink>())
        funnel->log(event, properties);
}

// Validates unless `skip` is set, writes the archer, then starts what follows from it: schedules,
// sync and the owner's callback. A failed check or write ends early and leaves the entries in
// place.
void ArcherForm::_save(bool skip)
{
    if (_saving)
        return;
    if (_options.firstRun)
        logFunnel(skip ? QStringLiteral("profile_skip_tapped") : QStringLiteral("profile_save_tapped"));
    if (!skip) {
        bool valid = _nameField->validate();
        // validate() stands to the left of && on purpose: with `valid` first, a bad name would
        // stop the later fields from being checked and from showing their own problems.
        valid = _styleField->validate() && valid;
        if (!_options.firstRun)
            valid = _location->validate() && valid;
        if (!valid) {
            // The properties tell which required entry was empty: a filled-in name with no style
            // gives name false and style true.
            if (_options.firstRun)
                logFunnel(QStringLiteral("profile_validation_failed"),
                          {{QStringLiteral("name"), _nameField->text().trimmed().isEmpty()},
                           {QStringLiteral("style"), _style.isEmpty()}});
            return;
        }
    }
    // Clears the message of an earlier failed attempt before trying again.
    _problem->setMessage(std::nullopt);
    setSaving(true);

    const std::optional<ArcherProfile> &archer = _options.archer;
    const QString location = _location->text().trimmed();
    // Compares with the location the form was opened with, or with an empty one for a new archer.
    // The refresh itself waits until the archer is stored.
    const bool refreshEvents = locationRefreshNeeded(archer ? archer->location : QString(), location);

    // The write can set off store listeners that take the form away. From here to the check of
    // `self`, results are kept in locals.
    QPointer<ArcherForm> self(this);
    ArcherProfile saved;
    try {
        ArcherRepository &archers = _services.get<ArcherRepository>();
        if (archer && archer->id && _opened) {
            // Only what the user changed here goes onto the archer as stored now: a
            // rename or active gear another device synced meanwhile stays.
            saved = archers.change(*archer->id, RowEdit::between(*_opened, formArcher()));
        } else {
            // A new archer has no earlier row to compare with, so the form's values are laid over
            // a default profile and saved whole.
            ArcherProfile created = ArcherProfile{}.copyWith(ownedChanges());
            created.updatedAt.reset(); // the store stamps a new row
            saved = archers.save(created);
        }
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Save profile"), error);
        // Logging does not need the form and comes first. If the form still exists, its buttons
        // are released so that the user can try again.
        if (self) {
            setSaving(false);
            _problem->setMessage(QStringLiteral("Couldn't save the profile. Try again."));
        }
        return;
    }
    if (!self)
        return;
    setSaving(false);
    if (refreshEvents)
        if (auto *events = _services.find<EventsLink>())
            events->refresh();
    requestSyncNow(_services);
    // Comes last because the callback may close the sheet that holds this form; no member is used
    // after it.
    if (_options.onSaved)
        _options.onSaved(saved);
}

// Collects the fields this form is responsible for, from members and widgets alike, with free text
// trimmed. Used for a new archer, for the opening snapshot and for the comparison on saving, so a
// new field belongs here to take part in all three.
ArcherProfileChanges ArcherForm::ownedChanges() const
{
    ArcherProfileChanges owned;
    owned.name = storedArcherName(_nameField->text(), _options.suggestedName);
    owned.avatar = _avatar;
    // The date is stored as midnight of that day. Exactly one of the two is set: a value when
    // there is a date, the clear flag when there is none.
    if (_birthDate)
        owned.birthDate = QDateTime(*_birthDate, QTime(0, 0));
    owned.clearBirthDate = !_birthDate;
    owned.sex = _sex;
    owned.email = _email.trimmed();
    owned.location = _location->text().trimmed();
    owned.style = _style;
    owned.goals = _goals->toPlainText().trimmed();
    owned.eventRadiusMiles = _radius;
    owned.experience = _experience;
    owned.rightHanded = _rightHanded;
    return owned;
}

// Whatever the form does not edit comes from the archer as opened, and is therefore equal in both
// states that _save() compares. If the user changes just the location, just the location differs.
ArcherProfile ArcherForm::formArcher() const
{
    return _options.archer.value_or(ArcherProfile{}).copyWith(ownedChanges());
}

// Does nothing for an archer that was never stored. On failure the page stays open with a message;
// on success a sync is requested and the page closes.
void ArcherForm::remove()
{
    if (!_options.archer || !_options.archer->id)
        return;
    // As in _save(), the store's listeners may delete this form during the call, so it is checked
    // on both ways out.
    QPointer<ArcherForm> self(this);
    try {
        _services.get<ArcherRepository>().remove(*_options.archer->id);
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Delete profile"), error);
        if (self)
            _problem->setMessage(QStringLiteral("Couldn't delete the profile. Try again."));
        return;
    }
    if (!self)
        return;
    requestSyncNow(_services);
    closeCurrentPage(this);
}

// Puts the picked photo into the form; the profile itself changes with the next save, and leaving
// without saving keeps the old avatar.
void ArcherForm::upload()
{
    runSystemDialog(
        this, this,
        [](QWidget *window) -> std::optional<QString> {
            // Reports a failure on the window it was given and does not use the form. No path is
            // returned then, so the current avatar stays.
            try {
                return pickAndStorePhoto(window, QString(MediaFolder::avatars), PhotoPickLimits{88, 512, 512});
            } catch (const std::exception &error) {
                ErrorLog::record(QStringLiteral("Profile photo"), error);
                showMessageBar(window,
                               QStringLiteral("Couldn't use that photo. Try a different one, or check that Quivora "
                                              "is allowed to use your photos."),
                               4000);
                return std::nullopt;
            }
        },
        [this](const std::optional<QString> &path) {
            if (!path)
                return;
            // The prefix sets a photo apart from the "preset:" keys in the same member.
            _avatar = QStringLiteral("file:") + *path;
            redrawName();
        });
}

// Opens the form in a sheet, for editing when `archer` is given and for creating one otherwise.
// Deleting is offered for an existing archer alone.
void showArcherForm(QWidget *context, ServiceRegistry &services, const std::optional<ArcherProfile> &archer)
{
    AdaptiveSheetOptions sheetOptions;
    sheetOptions.isScrollControlled = true;
    sheetOptions.showDragHandle = true;
    // The builder captures the arguments by reference, so it has to run before this function
    // returns.
    openAdaptiveSheet(
        [&](AdaptiveSheet &sheet) -> QWidget * {
            ArcherFormOptions options;
            options.archer = archer;
            options.allowDelete = archer.has_value();
            // The sheet holds the form that calls this, so the reference is good while the form
            // lives. Closing with true tells the opener that something was saved.
            options.onSaved = [&sheet](const ArcherProfile &) { sheet.closeWith(QVariant(true)); };
            return scrolling(new ArcherForm(services, options));
        },
        context, {}, sheetOptions);
}

QLineEdit *ArcherForm::locationEdit() const
{
    return _location->editor();
}
