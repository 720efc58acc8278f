/*
 * Builds the form for a new round once, then keeps it in step with a handful of plain fields. Each
 * setter changes its field and calls refresh(), which writes the fields back into the widgets,
 * rebuilds the archer chips and shows or hides the 3D and ring parts. Changes in the archer and
 * course repositories run the same refresh(). start() gathers the fields into a NewRoundResult and
 * hands it to the callback, or shows a hint when nobody is picked. openNewRoundSheet() wraps the
 * form in an adaptive sheet and passes the result on once that sheet has closed.
 */
#include "features/scoring/ui/round_list/new_round_sheet.h"

#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "features/scoring/round_format.h"
#include "features/scoring/rounds/round_rules.h"
#include "features/scoring/scoring_system.h"
#include "features/scoring/ui/cards/card_parts.h"
#include "support/clock.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/picture_fit.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/archer_avatar.h"
#include "widgets/form_controls.h"
#include "widgets/option_picker.h"
#include "widgets/segmented_buttons.h"

#include <QCheckBox>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// The colour is set as a palette role, not a fixed colour, so it follows a palette change. The
// text is nine tenths of the normal size, so 10 pt becomes 9 pt.
QLabel *muted(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    label->setFont(small);
    return label;
}

// The 3D entry gets a fixed text; the others join name and description, as "name · description".
QString formatChoiceText(const RoundFormat &format)
{
    if (format.id() == QLatin1String("3d"))
        return QStringLiteral("3D course");
    return format.name() + QStringLiteral(" · ") + format.description();
}

} // namespace

// Creates the widgets first, picks the active archer, connects the repositories and ends with
// applyCourse(). That order matters: applyCourse() calls refresh(), which uses nearly all the
// widget pointers, and several of them have no initial value in the header. The repositories and
// the clock are kept as references, so they must outlive the form.
NewRoundSheet::NewRoundSheet(ServiceRegistry &registry, const std::optional<Course> &course,
                             std::function<void(const NewRoundResult &)> onStart, QWidget *parent)
    : QWidget(parent),
      _archers(registry.get<ArcherRepository>()),
      _courses(registry.get<CourseRepository>()),
      _clock(registry.find<Clock>() ? registry.get<Clock>() : Clock::system()),
      _onStart(std::move(onStart))
{
    setObjectName(QStringLiteral("NewRoundSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The form follows the sheet's width; it never scrolls sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(24, 8, 24, 16);
    column->setSpacing(10);
    scroll->setWidget(inner);
    outer->addWidget(scroll);

    auto *title = new QLabel(QStringLiteral("New round"), inner);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setWeight(QFont::DemiBold);
    title->setFont(big);
    column->addWidget(title);

    _courseRow = new QWidget(inner);
    auto *courseLine = new QVBoxLayout(_courseRow);
    courseLine->setContentsMargins(0, 0, 0, 0);
    OptionPickerFieldBase::Options courseOptions;
    courseOptions.label = QStringLiteral("Course");
    courseOptions.placeholder = QStringLiteral("No saved course");
    CoursePicker::Items courseItems;
    // The name is looked up each time it is asked for, so a renamed course shows its new name and
    // an id no longer found reads as no course.
    courseItems.labelOf = [this](const std::optional<qint64> &id) {
        const std::optional<Course> course = id ? _courses.byId(*id) : std::nullopt;
        return course ? course->name : QStringLiteral("No saved course");
    };
    // The value has two layers: the outer one says whether there is a choice at all, the inner one
    // whether that choice is a course. Empty in either layer clears the course.
    courseItems.onChanged = [this](const std::optional<std::optional<qint64>> &id) {
        applyCourse(id && *id ? _courses.byId(**id) : std::nullopt);
    };
    _coursePicker = new CoursePicker(courseOptions, courseItems, _courseRow);
    _coursePicker->setObjectName(QStringLiteral("coursePicker"));
    courseLine->addWidget(_coursePicker);
    column->addWidget(_courseRow);

    column->addWidget(new QLabel(QStringLiteral("Round name"), inner));
    _name = new QLineEdit(inner);
    _name->setObjectName(QStringLiteral("roundName"));
    column->addWidget(_name);

    OptionPickerFieldBase::Options formatOptions;
    formatOptions.label = QStringLiteral("Format");
    FormatPicker::Items formatItems;
    // The formats are built in, so their options are filled once here; the course options can
    // change and are set again in refresh().
    for (const RoundFormat &format : RoundFormat::all())
        formatItems.options.push_back(format.id());
    formatItems.labelOf = [](const QString &id) { return formatChoiceText(RoundFormat::byId(id)); };
    // An empty choice leaves the current format alone.
    formatItems.onChanged = [this](const std::optional<QString> &id) {
        if (id)
            chooseFormat(*id);
    };
    _formatPicker = new FormatPicker(formatOptions, formatItems, inner);
    _formatPicker->setObjectName(QStringLiteral("formatPicker"));
    column->addWidget(_formatPicker);

    auto *units = new QHBoxLayout;
    units->setSpacing(0);
    _yards = new QPushButton(QStringLiteral("Yards"), inner);
    _metres = new QPushButton(QStringLiteral("Metres"), inner);
    _yards->setObjectName(QStringLiteral("unitYards"));
    _metres->setObjectName(QStringLiteral("unitMetres"));
    joinSegments({_yards, _metres}, this);
    units->addWidget(_yards);
    units->addWidget(_metres);
    units->addStretch();
    connect(_yards, &QPushButton::clicked, this, [this] { setUnit(DistanceUnit::yards); });
    connect(_metres, &QPushButton::clicked, this, [this] { setUnit(DistanceUnit::meters); });
    column->addLayout(units);
    column->addWidget(muted(QStringLiteral("Distances are stored internally in yards; this only changes how they are "
                                           "shown. Example: 25m / 27.3yd."),
                            inner));
    _distance = new QLabel(inner);
    _distance->setObjectName(QStringLiteral("selectedDistance"));
    column->addWidget(_distance);

    _threeD = new QWidget(inner);
    auto *threeD = new QVBoxLayout(_threeD);
    threeD->setContentsMargins(0, 0, 0, 0);
    auto *systems = new QHBoxLayout;
    systems->setSpacing(0);
    for (const ScoringSystem &system : ScoringSystem::all()) {
        auto *b = new QPushButton(system.name(), _threeD);
        // refresh() reads this property back to decide which button is checked, so the name must
        // match there.
        b->setProperty("systemId", system.id());
        // The id is copied into the lambda, since the loop variable is gone by the time of a
        // click.
        connect(b, &QPushButton::clicked, this, [this, id = system.id()] { chooseSystem(id); });
        _systemButtons << b;
        systems->addWidget(b);
    }
    joinSegments({_systemButtons.cbegin(), _systemButtons.cend()}, this);
    systems->addStretch();
    threeD->addLayout(systems);
    _summary = new QLabel(_threeD);
    _summary->setWordWrap(true);
    threeD->addWidget(_summary);
    _description = muted(QString(), _threeD);
    threeD->addWidget(_description);
    _bonusSwitch = new QCheckBox(_threeD);
    _bonusSwitch->setObjectName(QStringLiteral("bonusSwitch"));
    // clicked comes from the user only, not from setChecked(), so refresh() can set the box
    // without calling setBonus() again.
    connect(_bonusSwitch, &QCheckBox::clicked, this, [this](bool on) { setBonus(on); });
    threeD->addWidget(_bonusSwitch);
    // The switch's help wraps under it: a check box's own text cannot wrap.
    QLabel *bonusHelp = muted(QString(), _threeD);
    bonusHelp->setObjectName(QStringLiteral("bonusHelp"));
    threeD->addWidget(bonusHelp);
    _courseTargets = new QLabel(_threeD);
    _courseTargets->setObjectName(QStringLiteral("courseTargets"));
    threeD->addWidget(_courseTargets);
    _sliderRow = new QWidget(_threeD);
    auto *sliderLine = new QHBoxLayout(_sliderRow);
    sliderLine->setContentsMargins(0, 0, 0, 0);
    sliderLine->addWidget(new QLabel(QStringLiteral("Targets"), _sliderRow));
    _slider = new QSlider(Qt::Horizontal, _sliderRow);
    _slider->setObjectName(QStringLiteral("targetSlider"));
    // refresh() clamps to these same two limits, so change both places together.
    _slider->setRange(5, 40);
    sliderLine->addWidget(_slider, 1);
    _sliderValue = new QLabel(_sliderRow);
    _sliderValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _sliderValue->setMinimumWidth(28);
    sliderLine->addWidget(_sliderValue);
    // Unlike clicked, valueChanged is also sent when refresh() moves the slider, hence the guard.
    // With a course of 60 targets, refresh() puts the slider at 40; without the guard that 40
    // would overwrite the count of 60 and start a nested refresh().
    connect(_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!_refreshing)
            setTargetCount(value);
    });
    threeD->addWidget(_sliderRow);
    column->addWidget(_threeD);

    _ring = new QWidget(inner);
    auto *ring = new QVBoxLayout(_ring);
    ring->setContentsMargins(0, 0, 0, 0);
    _ringLine = new QLabel(_ring);
    _ringLine->setObjectName(QStringLiteral("ringLine"));
    _ringLine->setWordWrap(true);
    ring->addWidget(_ringLine);
    _plainWords = muted(QString(), _ring);
    ring->addWidget(_plainWords);
    column->addWidget(_ring);

    column->addWidget(new SectionHeader(QStringLiteral("Archers"), nullptr, inner));
    _chips = new QWidget(inner);
    _chips->setObjectName(QStringLiteral("archerChips"));
    // The layout installs itself on _chips. rebuildChips() casts it back to QHBoxLayout, so the
    // type must stay the same in both places.
    new QHBoxLayout(_chips);
    _chips->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_chips);
    // Guest rows get a column of their own, so rows added later land between the chips and the add
    // button.
    _guestColumn = new QVBoxLayout;
    column->addLayout(_guestColumn);
    auto *addGuestButton = new QPushButton(QStringLiteral("+ Add a guest"), inner);
    addGuestButton->setObjectName(QStringLiteral("addGuest"));
    addGuestButton->setFlat(true);
    connect(addGuestButton, &QPushButton::clicked, this, [this] { addGuest(); });
    column->addWidget(addGuestButton, 0, Qt::AlignLeft);
    _hint = new QLabel(QStringLiteral("Pick who is shooting first: tap your name above, or add a guest and type a name."),
                       inner);
    _hint->setObjectName(QStringLiteral("nobodyHint"));
    _hint->setWordWrap(true);
    setStyleRole(_hint, "alertText");
    column->addWidget(_hint);
    _start = new QPushButton(QStringLiteral("Start scoring"), inner);
    _start->setObjectName(QStringLiteral("startScoring"));
    _start->setDefault(true);
    connect(_start, &QPushButton::clicked, this, &NewRoundSheet::start);
    column->addWidget(_start);
    column->addStretch();

    // An active profile without an id goes in as -1, but selectedArchers() skips profiles without
    // an id, so nobody is chosen through that entry.
    if (const auto active = _archers.active())
        _profileIds.insert(active->id.value_or(-1));
    connect(&_archers, &ArcherRepository::changed, this, &NewRoundSheet::refresh);
    connect(&_courses, &CourseRepository::changed, this, &NewRoundSheet::refresh);
    // Also does the first refresh(), so it has to stay last.
    applyCourse(course);
}

// Takes the date from the injected clock, giving for example "Mar 5" with an English locale.
QString NewRoundSheet::today() const
{
    return QLocale().toString(_clock.now().date(), QStringLiteral("MMM d"));
}

// A course brings its name, its scoring system and, if it has targets, their number. Without a
// course the system and the target count stay as they were, and only the name may change. The
// format is not touched in either case.
void NewRoundSheet::applyCourse(const std::optional<Course> &course)
{
    _courseId = course ? course->id : std::nullopt;
    if (!course) {
        // The " · " marks a name made from a course, such as "Pine Wood · Mar 5", which becomes
        // "Mar 5 3D round". A typed name without that mark is kept.
        if (_name->text().isEmpty() || _name->text().contains(QStringLiteral(" · ")))
            _name->setText(today() + QStringLiteral(" 3D round"));
    } else {
        _name->setText(course->name + QStringLiteral(" · ") + today());
        _system = ScoringSystem::byId(course->scoringSystem).id();
        // A course with no targets keeps the earlier count, which the user can then set with the
        // slider.
        if (!course->targets.isEmpty())
            _targetCount = int(course->targets.size());
    }
    refresh();
}

// Stores the id of the format that byId() returned, not the argument itself; chooseSystem() does
// the same for the scoring system.
void NewRoundSheet::chooseFormat(const QString &formatId)
{
    _format = RoundFormat::byId(formatId).id();
    const QString name = _name->text();
    // Leaving 3D replaces a name that holds "3D round" or " · ", so "Mar 5 3D round" becomes "Mar
    // 5" and the format's name. A name with neither is kept, and choosing 3D leaves the name
    // alone.
    if (_format != QLatin1String("3d") && (name.contains(QStringLiteral("3D round")) || name.contains(QStringLiteral(" · "))))
        _name->setText(today() + QLatin1Char(' ') + RoundFormat::byId(_format).name());
    refresh();
}

void NewRoundSheet::chooseSystem(const QString &systemId)
{
    _system = ScoringSystem::byId(systemId).id();
    refresh();
}

// Affects only the distance texts; the unit is not part of the NewRoundResult.
void NewRoundSheet::setUnit(DistanceUnit unit)
{
    _unit = unit;
    refresh();
}

// Takes the count as given. The limits of 5 and 40 belong to the slider, not to the field.
void NewRoundSheet::setTargetCount(int count)
{
    _targetCount = count;
    refresh();
}

void NewRoundSheet::setBonus(bool on)
{
    _bonus = on;
    refresh();
}

void NewRoundSheet::toggleProfile(qint64 archerId)
{
    // remove() returns false when the id was not in the set, and only then is it inserted, so one
    // call flips the choice. toggleFriend() works the same way.
    if (!_profileIds.remove(archerId))
        _profileIds.insert(archerId);
    refresh();
}

void NewRoundSheet::toggleFriend(qint64 friendId)
{
    if (!_friendIds.remove(friendId))
        _friendIds.insert(friendId);
    refresh();
}

// Appends an empty guest row and returns its field, so that the caller can go on to use it. An
// empty field does not count as a shooter until a name is typed.
QLineEdit *NewRoundSheet::addGuest()
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *field = new QLineEdit(row);
    field->setObjectName(QStringLiteral("guestField"));
    field->setPlaceholderText(QStringLiteral("Guest %1").arg(_guests.size() + 1));
    line->addWidget(field, 1);
    auto *remove = new QToolButton(row);
    remove->setText(QStringLiteral("✕"));
    remove->setToolTip(QStringLiteral("Remove"));
    DestructiveControls::mark(remove);
    line->addWidget(remove);
    // The index is looked up at the click, because removing an earlier guest shifts the later
    // ones. A field no longer in the list gives -1, which removeGuest() ignores.
    connect(remove, &QToolButton::clicked, this, [this, field] { removeGuest(int(_guests.indexOf(field))); });
    // Refreshing on each edit lets the nobody hint go away as soon as a name is typed.
    connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
    _guests << field;
    _guestColumn->addWidget(row);
    row->show();
    refresh();
    return field;
}

void NewRoundSheet::removeGuest(int index)
{
    if (index < 0 || index >= _guests.size())
        return;
    // The field leaves the list before its row goes, so refresh() does not read a field about to
    // be deleted. parentWidget() is the row that addGuest() made; the field must remain its direct
    // child.
    QWidget *row = _guests.takeAt(index)->parentWidget();
    row->hide();
    // The call usually comes from the click of a button inside this row, so the row is hidden now
    // and deleted only when control is back in the event loop.
    row->deleteLater();
    // Closes the gap in the numbering: with the first of three removed, "Guest 2" and "Guest 3"
    // become "Guest 1" and "Guest 2". Typed names are not affected.
    for (int i = 0; i < _guests.size(); ++i)
        _guests[i]->setPlaceholderText(QStringLiteral("Guest %1").arg(i + 1));
    refresh();
}

// Lists profiles first, then friends, then guests, each in the order of its source and not the
// order of tapping, since the sets keep no order. Only profiles carry an archer id. Walking the
// repository rather than the sets means that ids no longer found there drop out by themselves.
QList<NewShooter> NewRoundSheet::selectedArchers() const
{
    QList<NewShooter> chosen;
    for (const ArcherProfile &archer : _archers.archers())
        if (archer.id && _profileIds.contains(*archer.id))
            chosen << NewShooter{archer.name, archer.id};
    // Only friends of the active archer count; ids picked from another archer's roster may still
    // be in the set but match nothing here.
    if (const auto active = _archers.active(); active && active->id)
        for (const RosterFriend &friendRow : _archers.rosterFor(*active->id))
            if (friendRow.id && _friendIds.contains(*friendRow.id))
                chosen << NewShooter{friendRow.name, std::nullopt};
    // Names are trimmed and blank ones skipped, so " Ann " gives "Ann" and a row of spaces gives
    // nobody.
    for (const QLineEdit *guest : _guests)
        if (const QString name = guest->text().trimmed(); !name.isEmpty())
            chosen << NewShooter{name, std::nullopt};
    return chosen;
}

void NewRoundSheet::start()
{
    const QList<NewShooter> archers = selectedArchers();
    if (archers.isEmpty()) {
        // From here on refresh() may show the hint; the callback is not called and the form stays
        // open.
        _startTried = true;
        refresh();
        return;
    }
    NewRoundResult result;
    // A name that is empty or only spaces becomes "Round".
    result.name = _name->text().trimmed().isEmpty() ? QStringLiteral("Round") : _name->text().trimmed();
    result.systemId = _system;
    result.targetCount = _targetCount;
    result.archers = archers;
    // A ring round is not tied to a course. _courseId itself is kept, so going back to 3D still
    // has the course.
    result.courseId = _format == QLatin1String("3d") ? _courseId : std::nullopt;
    result.bonus = _bonus;
    result.formatId = _format;
    // The callback may close the sheet that holds this form, so nothing here uses a member after
    // the call.
    if (_onStart)
        _onStart(result);
}

namespace {

// In logical pixels; the drawn avatars and the chips' icon size both rest on it.
constexpr int chipAvatarSize = 24;

// A friend's round avatar: the photo when its file exists, an empty circle when the
// file is missing, else the name's first letter ("?" without a name).
QPixmap friendAvatar(const RosterFriend &friendRow, const QPalette &palette)
{
    // The pixmap has device pixels but is painted in logical units: at a ratio of 2 it is 48 by 48
    // pixels, while the code below still draws in a square of 24.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(chipAvatarSize, chipAvatarSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(0.5, 0.5, chipAvatarSize - 1, chipAvatarSize - 1);
    QPainterPath clip;
    clip.addEllipse(disc);
    const QImage photo = friendRow.photo ? QImage(*friendRow.photo) : QImage();
    if (!photo.isNull()) {
        // The clip cuts off whatever part of the photo lies outside the disc.
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF cover = coverRect(QSizeF(photo.size()), disc);
        // Scaled to device pixels, not logical ones, so the photo stays sharp at higher ratios.
        painter.drawImage(cover, photo.scaled((cover.size() * ratio).toSize(), Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation));
    } else if (friendRow.photo) {
        // Also reached when the file exists but cannot be read as an image, since the QImage is
        // null then too.
        painter.setPen(QPen(palette.color(QPalette::PlaceholderText), 1.5));
        painter.drawEllipse(disc.adjusted(1, 1, -1, -1));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(secondaryContainer(palette));
        painter.drawEllipse(disc);
        painter.setPen(palette.color(QPalette::WindowText));
        QFont font = qApp->font();
        font.setPixelSize(chipAvatarSize / 2);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.drawText(disc, Qt::AlignCenter,
                         friendRow.name.isEmpty() ? QStringLiteral("?") : friendRow.name.left(1).toUpper());
    }
    return pixmap;
}

} // namespace

// Throws the chips away and makes them anew from the repository and the two id sets, so a chip
// holds no state of its own. Called from refresh() only.
void NewRoundSheet::rebuildChips()
{
    QLayout *row = _chips->layout();
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // A chip's own click leads here through toggleProfile() or toggleFriend(), so the
            // button may still be sending its signal and must not be deleted at once.
            w->deleteLater();
        }
        // Deleting a layout item does not delete its widget, so the two are released separately.
        // The stretch at the end is an item without a widget.
        delete item;
    }
    const auto active = _archers.active();
    // Without a saved active profile the row stays empty; guests can still be added.
    if (!active || !active->id)
        return;
    auto chip = [&](const QString &name, bool on, const QPixmap &avatar, std::function<void()> toggle) {
        auto *button = new QToolButton(_chips);
        button->setObjectName(QStringLiteral("archerChip"));
        button->setText(name);
        button->setIcon(QIcon(avatar));
        button->setIconSize(QSize(chipAvatarSize, chipAvatarSize));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAccessibleName(name);
        button->setCheckable(true);
        button->setChecked(on);
        connect(button, &QToolButton::clicked, this, std::move(toggle));
        static_cast<QHBoxLayout *>(row)->addWidget(button);
        button->show();
    };
    const qint64 activeId = *active->id;
    // A widget without a parent that is never shown: it gets its size by hand, is grabbed into a
    // pixmap and goes away at the end of the function.
    ArcherAvatar own(*active, chipAvatarSize / 2.0);
    own.resize(own.sizeHint());
    chip(active->name, _profileIds.contains(activeId), own.grab(), [this, activeId] { toggleProfile(activeId); });
    for (const RosterFriend &friendRow : _archers.rosterFor(activeId)) {
        const qint64 id = friendRow.id.value_or(-1);
        chip(friendRow.name, _friendIds.contains(id), friendAvatar(friendRow, palette()),
             [this, id] { toggleFriend(id); });
    }
    static_cast<QHBoxLayout *>(row)->addStretch();
}

// Brings the whole form in line with the fields. Widgets in hidden parts are filled as well, so
// switching the format needs nothing more than a change of visibility.
void NewRoundSheet::refresh()
{
    // Must be cleared again at the end; an early return in between would leave the slider without
    // effect.
    _refreshing = true;
    const RoundFormat &format = RoundFormat::byId(_format);
    const bool threeD = _format == QLatin1String("3d");
    const ScoringSystem &system = ScoringSystem::byId(_system);

    _courseRow->setVisible(!_courses.courses().isEmpty());
    // The empty entry comes first and stands for "No saved course".
    std::vector<std::optional<qint64>> courseChoices{std::nullopt};
    bool known = false;
    for (const Course &course : _courses.courses()) {
        courseChoices.push_back(course.id);
        // Two empty optionals compare equal, so without the first test a course with no id would
        // match when no course is chosen.
        known = known || (_courseId && course.id == _courseId);
    }
    _coursePicker->setOptions(std::move(courseChoices));
    _coursePicker->setValue(std::optional<qint64>(known ? _courseId : std::nullopt));
    _formatPicker->setValue(_format);
    _yards->setChecked(_unit == DistanceUnit::yards);
    _metres->setChecked(_unit == DistanceUnit::meters);
    const QString distance = RoundRules::formatDistanceLabel(format, _unit);
    // A format without a distance text hides the line.
    _distance->setVisible(!distance.isEmpty());
    _distance->setText(QStringLiteral("Selected distance: ") + distance);

    _threeD->setVisible(threeD);
    for (QPushButton *b : std::as_const(_systemButtons))
        b->setChecked(b->property("systemId").toString() == _system);
    _summary->setText(system.summary());
    _description->setText(system.description());
    _description->setVisible(!system.description().isEmpty());
    _bonusSwitch->setVisible(system.bonusLabel().has_value());
    _bonusSwitch->setText(system.bonusLabel().value_or(QString()));
    _bonusSwitch->setAccessibleDescription(system.bonusHelp());
    // The help label has no member and is found by the object name set in the constructor. If the
    // names differ, the help is simply not updated.
    if (auto *help = findChild<QLabel *>(QStringLiteral("bonusHelp"))) {
        help->setText(system.bonusHelp());
        help->setVisible(system.bonusLabel().has_value() && !system.bonusHelp().isEmpty());
    }
    _bonusSwitch->setChecked(_bonus);
    const std::optional<Course> course = _courses.byId(_courseId);
    // The course layout decides the number of targets only if it has some; otherwise the slider is
    // shown, even with a course chosen.
    const bool fromCourse = course && !course->targets.isEmpty();
    _courseTargets->setVisible(fromCourse);
    _courseTargets->setText(fromCourse ? QStringLiteral("%1 targets from the course layout").arg(course->targets.size())
                                       : QString());
    _sliderRow->setVisible(!fromCourse);
    _slider->setValue(std::clamp(_targetCount, 5, 40));
    _sliderValue->setText(QString::number(_targetCount));

    _ring->setVisible(!threeD);
    // The possible score is ends times arrows times the highest value: 10 ends of 3 arrows with a
    // maximum of 10 give "10 ends of 3 · 300 possible".
    QString ringLine = QStringLiteral("%1 ends of %2 · %3 possible")
                           .arg(format.ends())
                           .arg(format.arrowsPerEnd())
                           .arg(format.ends() * format.arrowsPerEnd() * format.max());
    if (!distance.isEmpty())
        ringLine += QStringLiteral(" · ") + distance;
    _ringLine->setText(ringLine);
    _plainWords->setText(format.plainWords());

    rebuildChips();
    // Stays hidden until a first try to start with nobody picked. _startTried is not reset, so
    // after that the hint comes and goes with the selection.
    _hint->setVisible(_startTried && selectedArchers().isEmpty());
    _refreshing = false;
}

AdaptiveSheet *openNewRoundSheet(QWidget *context, ServiceRegistry &registry, const std::optional<Course> &course,
                                 std::function<void(const NewRoundResult &)> onStart)
{
    // Shared by the two lambdas below: the form's callback fills it and the close handler reads
    // it, so it lives as long as either of them.
    auto answer = std::make_shared<std::optional<NewRoundResult>>();
    return openAdaptiveSheet(
        [&registry, &course, answer](AdaptiveSheet &sheet) {
            return new NewRoundSheet(registry, course, [answer, &sheet](const NewRoundResult &result) {
                *answer = result;
                // The answer is stored before closing, because the close handler depends on it.
                sheet.closeWith(true);
            }, &sheet);
        },
        context,
        [answer, onStart = std::move(onStart)](const std::optional<QVariant> &closed) {
            // Both are needed: a sheet dismissed without a value or without a stored answer calls
            // nothing. onStart is not tested here, so it must hold a function.
            if (closed && *answer)
                onStart(**answer);
        },
        AdaptiveSheetOptions{
            .constraints = std::nullopt, .isScrollControlled = true, .showDragHandle = true, .holdsInput = true});
}
