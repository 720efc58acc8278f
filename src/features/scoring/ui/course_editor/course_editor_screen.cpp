/*
 * Lets the user edit a course in memory and stores it on Save. The editor screen keeps a working
 * list of targets, and each station is edited in a sheet that hands back a finished copy, which
 * replaces or extends that list. Changes to the list end in a rebuild of the rows, so the indexes
 * held by the row buttons match the list again. A text snapshot taken at the end of construction
 * decides later whether there are unsaved changes. Save checks name and targets, writes through
 * the course repository, asks for a sync and closes the page.
 */
#include "features/scoring/ui/course_editor/course_editor_screen.h"

#include "cloud/club_repository.h"
#include "data/archer_repository.h"
#include "data/catalog/catalog_data.h"
#include "features/scoring/scoring_system.h"
#include "support/error_log.h"
#include "support/number_rules.h"
#include "support/service_registry.h"
#include "support/sync_trigger.h"
#include "theme/ui/style_properties.h"
#include "theme/ui/theme_follower.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/brand_app_bar.h"
#include "widgets/catalog_photo.h"
#include "widgets/field_grid.h"
#include "widgets/flow_row.h"
#include "widgets/form_check.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/location_field.h"
#include "widgets/message_bar.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"
#include "widgets/page_builders.h"
#include "widgets/photo_field.h"
#include "widgets/segmented_buttons.h"
#include "widgets/keyboard/tap_keys.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>
#include <utility>

namespace {

// A hidden, wrapping message in the alert colour, shown when a Save finds a problem.
QLabel *alertLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    setStyleRole(label, "alertText");
    label->hide();
    return label;
}

// Joins the parts of snapshot(). A control character is hardly ever typed into a field, so text
// moved from the end of one field to the start of the next still changes the joined string.
const QChar separator(0x0001);

// Changes the shown text alone: the pickers keep storing the lower-case value, so "deer" is stored
// and "Deer" is shown.
QString capitalised(const QString &text) { return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1); }

// No value gives an empty text, which keeps a missing yardage apart from a yardage of 0 in the
// snapshot.
QString number(const std::optional<double> &v) { return v ? QString::number(*v) : QString(); }

QString modelName(const CatalogTarget &t) { return t.brand + QStringLiteral(" ") + t.model; }

QLineEdit *field(const QString &placeholder, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setPlaceholderText(placeholder);
    return edit;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A picker over fixed texts; the text chosen goes to `onChosen`.
OptionPickerField<QString> *picker(const QString &label, const QStringList &choices, const QString &value,
                                   std::function<QString(const QString &)> labelOf,
                                   std::function<void(const QString &)> onChosen, QWidget *parent)
{
    OptionPickerField<QString>::Items items;
    items.options.assign(choices.begin(), choices.end());
    items.labelOf = std::move(labelOf);
    items.value = value;
    // The picker reports an optional, but the callers here want a plain text, so a report without
    // a value is dropped and the old choice stands.
    items.onChanged = [onChosen = std::move(onChosen)](const std::optional<QString> &chosen) {
        if (chosen)
            onChosen(*chosen);
    };
    OptionPickerFieldBase::Options options;
    options.label = label;
    auto *field = new OptionPickerField<QString>(options, std::move(items), parent);
    // The object name comes from the label, so "Terrain" can be found as "terrain". Changing a
    // label changes the name too.
    field->setObjectName(label.toLower());
    return field;
}

// Goes through the whole catalog and compares the animal exactly, case included. An animal the
// catalog doesn't know gives an empty list, which is what makes the model card untappable and
// keeps the picker shut.
QList<CatalogTarget> modelsOf(const QString &animal)
{
    QList<CatalogTarget> out;
    for (const CatalogTarget &t : CatalogData::instance().targetCatalog())
        if (t.animal == animal)
            out.append(t);
    return out;
}

// A model as the card and the picker show it: its catalog photo (a tap enlarges it),
// the title and the muted subtitle.
QWidget *modelRow(const std::optional<QString> &catalogId, const QString &title, const QString &subtitle,
                  PictureCache *pictures, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(12);
    CatalogPhoto::Options options;
    options.catalogId = catalogId;
    options.width = 72;
    options.height = 54;
    options.radius = 8;
    options.fallbackIcon = QStringLiteral("forest");
    options.enlargeOnTap = true;
    auto *photo = new CatalogPhoto(options, row, pictures);
    photo->setObjectName(QStringLiteral("modelPhoto"));
    line->addWidget(photo);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new QLabel(title, row);
    heading->setObjectName(QStringLiteral("modelTitle"));
    heading->setWordWrap(true);
    texts->addWidget(heading);
    QLabel *sub = caption(subtitle, row);
    sub->setObjectName(QStringLiteral("modelSubtitle"));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    // The texts take all the spare width, so the photo keeps its place at the left and long titles
    // wrap beside it.
    line->addLayout(texts, 1);
    return row;
}

} // namespace

// The station sheet's model card: a tap beside the photo opens the picker while
// there are models to choose from.
class ModelCard : public QFrame
{
public:
    // The card starts without a row; display() has to run before there is anything to see. Mouse
    // and keys share one callback, and both look at _tappable at the moment of the tap, so a later
    // display() can switch them on or off without installing anything again.
    ModelCard(std::function<void()> onTap, PictureCache *pictures, QWidget *parent)
        : QFrame(parent), _onTap(std::move(onTap)), _pictures(pictures)
    {
        setObjectName(QStringLiteral("modelCard"));
        setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        TapKeys::install(this, [this] {
            if (_tappable && _onTap)
                _onTap();
        });
    }

    void display(const std::optional<QString> &catalogId, const QString &title, const QString &subtitle, bool tappable)
    {
        // The old row is deleted at once, which also takes it out of the layout, so the card holds
        // one row at a time. On the first call the pointer is null and the delete does nothing.
        delete _row;
        _row = modelRow(catalogId, title, subtitle, _pictures, this);
        layout()->addWidget(_row);
        _tappable = tappable;
        setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Without models the card also leaves the tab order, so the keys don't stop on something
        // that can't be opened.
        setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    }

    bool tappable() const { return _tappable; }

protected:
    // Accepting the press makes Qt send the matching release to this card. QWidget's own handler
    // ignores the press and it would go on to the parent.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The tap counts on release and inside the card, so a press can still be called off by
        // dragging away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _tappable && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
    PictureCache *_pictures;
    // The row now shown; display() replaces it.
    QWidget *_row = nullptr;
    bool _tappable = false;
};

// ------------------------------------------------------------------ station sheet

CourseTargetSheet::CourseTargetSheet(const std::optional<CourseTarget> &target, int position,
                                     std::function<void(const CourseTarget &)> onSave, std::function<void()> onCancel,
                                     QWidget *parent, PictureCache *pictures)
    : QWidget(parent)
    , _target(target)
    , _position(position)
    , _onSave(std::move(onSave))
    , _onCancel(std::move(onCancel))
    , _pictures(pictures)
{
    setObjectName(QStringLiteral("courseTargetSheet"));
    // A new station, or a stored one without an animal, starts as a deer. The animal, model,
    // terrain, presentation and photo live in members that the controls update, while the text
    // fields are read when saving.
    _animal = target && !target->animal.isEmpty() ? target->animal : QStringLiteral("deer");
    _catalogId = target ? target->targetCatalogId : std::nullopt;
    _photo = target ? target->photo : std::nullopt;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 24);
    // Positions count from 0 and titles from 1: position 4 reads "Target 5".
    auto *title = new QLabel(QStringLiteral("Target %1").arg(position + 1), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    big.setBold(true);
    title->setFont(big);
    column->addWidget(title);

    QStringList animals = CatalogData::instance().targetAnimals();
    // A stored animal that the catalog doesn't list is put in front, so the picker still has an
    // entry for the current value.
    if (!animals.contains(_animal))
        animals.prepend(_animal);
    _animalField = picker(QStringLiteral("Animal"), animals, _animal, capitalised,
                          [this](const QString &animal) { setAnimal(animal); }, this);
    NumberFieldOptions yards;
    yards.label = QStringLiteral("Yardage");
    yards.unit = QStringLiteral("yd");
    _yards = new NumberField(yards, this);
    _yards->setObjectName(QStringLiteral("yards"));
    // A station without a yardage gets an empty field, and save() turns an empty field back into
    // no value.
    _yards->setText(target && target->yards ? QString::number(std::lround(*target->yards)) : QString());
    column->addWidget(new FieldGrid({_animalField, _yards}, 156, this));

    // The card is still empty here. refreshModel() at the end of the constructor fills it, once
    // animal and model are known.
    _model = new ModelCard([this] { openModelPicker(); }, _pictures, this);
    column->addWidget(_model);

    column->addWidget(caption(QStringLiteral("Label (optional)"), this));
    _label = field(QStringLiteral("e.g. \"Elk across the creek\""), target ? target->label : QString(), this);
    column->addWidget(_label);

    _terrain = target && !target->terrain.isEmpty() ? target->terrain : QStringLiteral("flat");
    _terrainField = picker(QStringLiteral("Terrain"),
                           {QStringLiteral("flat"), QStringLiteral("uphill"), QStringLiteral("downhill")}, _terrain,
                           capitalised, [this](const QString &terrain) { _terrain = terrain; }, this);
    NumberFieldOptions angle;
    angle.label = QStringLiteral("Angle");
    angle.unit = QStringLiteral("°");
    angle.helper = QStringLiteral("Up or down, for the angle cut");
    _angle = new NumberField(angle, this);
    _angle->setObjectName(QStringLiteral("angle"));
    _angle->setText(target && target->angleDeg ? QString::number(std::lround(*target->angleDeg)) : QString());
    column->addWidget(new FieldGrid({_terrainField, _angle}, 156, this));

    _facing = target ? target->facing : QString();
    // No presentation is stored as an empty text and is shown as a dash, so it can be picked again
    // to clear an earlier choice.
    _facingField = picker(QStringLiteral("Presentation"),
                          {QString(), QStringLiteral("Broadside"), QStringLiteral("Quartering away"),
                           QStringLiteral("Quartering to"), QStringLiteral("Frontal"), QStringLiteral("Walking")},
                          _facing, [](const QString &f) { return f.isEmpty() ? QStringLiteral("—") : f; },
                          [this](const QString &facing) { _facing = facing; }, this);
    auto *stakeCell = new QWidget(this);
    auto *stakeColumn = new QVBoxLayout(stakeCell);
    stakeColumn->setContentsMargins(0, 0, 0, 0);
    stakeColumn->setSpacing(2);
    stakeColumn->addWidget(caption(QStringLiteral("Stake / class"), stakeCell));
    _stake = field(QString(), target ? target->stake : QString(), stakeCell);
    _stake->setAccessibleName(QStringLiteral("Stake / class"));
    stakeColumn->addWidget(_stake);
    auto *stakeNote = new CappedText(QStringLiteral("For example orange, 45 max, known"), stakeCell);
    stakeNote->setWordWrap(true);
    stakeNote->setMaxLines(2);
    stakeNote->setForegroundRole(QPalette::PlaceholderText);
    stakeColumn->addWidget(stakeNote);
    column->addWidget(new FieldGrid({_facingField, stakeCell}, 156, this));

    auto *photo = new PhotoField(_photo, PhotoField::Options{QString(MediaFolder::targetPhotos), 120, 1600, std::nullopt}, this);
    // The photo field keeps its own state; this copy is what save() puts into the station.
    connect(photo, &PhotoField::photoChanged, this, [this](const std::optional<QString> &p) { _photo = p; });
    column->addWidget(photo);
    column->addWidget(caption(QStringLiteral("Notes (optional)"), this));
    _notes = field(QStringLiteral("steep downhill, shoot from the left stake, 12 is hard to see in shade…"),
                   target ? target->notes : QString(), this);
    column->addWidget(_notes);
    _error = alertLabel(QStringLiteral("error"), this);
    column->addWidget(_error);
    FormActionsOptions actions;
    actions.onSave = [this] { save(); };
    // The sheet doesn't close itself: both buttons go to the callbacks, and whoever opened it
    // decides what happens next.
    actions.onCancel = [this] {
        if (_onCancel)
            _onCancel();
    };
    column->addWidget(new FormActions(actions, this));
    // Comes last because it reads the animal and the model and draws into the card made above.
    refreshModel();
}

QLineEdit *CourseTargetSheet::yards() const { return _yards->lineEdit(); }

QLineEdit *CourseTargetSheet::angle() const { return _angle->lineEdit(); }

// A model belongs to one animal, so the chosen one is dropped before the card is drawn again with
// the new animal's models.
void CourseTargetSheet::setAnimal(const QString &animal)
{
    _animal = animal;
    _catalogId.reset();
    _animalField->setValue(animal);
    refreshModel();
}

// No value means any or an unknown model.
void CourseTargetSheet::chooseModel(const std::optional<QString> &catalogId)
{
    _catalogId = catalogId;
    refreshModel();
}

QString CourseTargetSheet::modelTitle() const
{
    // An id the catalog can't find gets the same title as no id. The id itself stays in
    // _catalogId, and save() writes it back unchanged.
    const auto chosen = CatalogData::instance().targetCatalogById(_catalogId);
    return chosen ? modelName(*chosen) : QStringLiteral("Any / unknown model");
}

QString CourseTargetSheet::modelSubtitle() const
{
    // The count belongs to the animal and not to the chosen model: with four models for a deer the
    // line ends in "(4 listed)", whichever of them is chosen.
    const int count = int(modelsOf(_animal).size());
    return count == 0 ? QStringLiteral("No catalog targets for this animal yet")
                      : QStringLiteral("Tap to choose the maker's model (%1 listed)").arg(count);
}

// Brings the card in line with _animal and _catalogId, so it has to run after either changes. The
// photo gets an id that was found in the catalog, or none.
void CourseTargetSheet::refreshModel()
{
    const auto chosen = CatalogData::instance().targetCatalogById(_catalogId);
    _model->display(chosen ? std::optional<QString>(chosen->id()) : std::nullopt, modelTitle(), modelSubtitle(),
                    !modelsOf(_animal).isEmpty());
}

QWidget *CourseTargetSheet::modelCard() const { return _model; }

bool CourseTargetSheet::modelCardTappable() const { return _model->tappable(); }

void CourseTargetSheet::openModelPicker()
{
    // Without models there is nothing to pick and the sheet stays shut, which matches the card
    // being untappable.
    const QList<CatalogTarget> models = modelsOf(_animal);
    if (models.isEmpty())
        return;
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    const std::optional<QString> current = _catalogId;
    openAdaptiveSheet(
        [models, current, pictures = _pictures](AdaptiveSheet &sheet) {
            auto *list = new QListWidget(&sheet);
            list->setObjectName(QStringLiteral("modelPicker"));
            setStyleProperty(list, "rows", QStringLiteral("widgets"));
            list->setSpacing(4);
            // This entry carries no data under UserRole. Its value therefore reads as an empty
            // text further down, which stands for no model.
            list->addItem(new QListWidgetItem(stockIcon(QStringLiteral("help")), QStringLiteral("Any / unknown model")));
            for (const CatalogTarget &t : models) {
                // Missing measures are left out and the others rounded to whole inches. A model of
                // class "Large", 41.6 in long, without a height and with ASA rings reads "Large ·
                // 42 in long · ASA rings".
                QStringList parts;
                if (t.sizeClass && !t.sizeClass->isEmpty())
                    parts << *t.sizeClass;
                if (t.lengthIn)
                    parts << QStringLiteral("%1 in long").arg(std::lround(*t.lengthIn));
                if (t.heightIn)
                    parts << QStringLiteral("%1 in tall").arg(std::lround(*t.heightIn));
                parts << (t.asaRings ? QStringLiteral("ASA rings") : QStringLiteral("IBO rings"));
                auto *item = new QListWidgetItem(list);
                item->setData(Qt::UserRole, t.id());
                // The row's widget draws the texts and the item has none of its own, so a screen
                // reader needs the name here.
                item->setData(Qt::AccessibleTextRole, modelName(t));
                QWidget *row = modelRow(t.id(), modelName(t), parts.join(QStringLiteral(" · ")), pictures, list);
                // The item would otherwise take its height from its own empty text and cut the row
                // off.
                item->setSizeHint(row->sizeHint());
                list->setItemWidget(item, row);
                if (current && *current == t.id())
                    list->setCurrentItem(item);
            }
            // Activation brings in the Enter key. The click handler below makes a single click
            // enough where the platform's style activates on a double click.
            QObject::connect(list, &QListWidget::itemActivated, &sheet, [&sheet](QListWidgetItem *item) {
                sheet.closeWith(item->data(Qt::UserRole));
            });
            QObject::connect(list, &QListWidget::itemClicked, &sheet, [&sheet](QListWidgetItem *item) {
                sheet.closeWith(item->data(Qt::UserRole));
            });
            return list;
        },
        this,
        [this](const std::optional<QVariant> &value) {
            // Closed without a choice: the model stays as it was. This differs from the first
            // entry, which does give a value and clears the model.
            if (!value)
                return;
            const QString id = value->toString();
            chooseModel(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        },
        options);
}

void CourseTargetSheet::save()
{
    // The fields' own messages only inform; these two rules decide.
    const QString yards = _yards->text().trimmed();
    const QString angle = _angle->text().trimmed();
    // Blank is allowed and means no value; anything else must be readable as a number. One bad
    // field stops the save before a station is built, so nothing reaches the callback and the
    // sheet keeps the input.
    if ((!yards.isEmpty() && !parseDecimal(yards)) || (!angle.isEmpty() && !parseDecimal(angle))) {
        _error->setText(QStringLiteral("Yardage and angle need to be numbers (or leave them blank)."));
        _error->show();
        return;
    }
    CourseTarget out;
    // An edited station keeps its id and uuid, so it remains the same station when the course is
    // stored. A new one has neither.
    out.id = _target ? _target->id : std::nullopt;
    out.uuid = _target ? _target->uuid : std::nullopt;
    // The position given at opening. The editor numbers the stations afresh by their place in the
    // list when it builds the course.
    out.position = _position;
    out.label = _label->text().trimmed();
    out.animal = _animal;
    out.targetCatalogId = _catalogId;
    out.yards = yards.isEmpty() ? std::nullopt : parseDecimal(yards);
    out.angleDeg = angle.isEmpty() ? std::nullopt : parseDecimal(angle);
    out.notes = _notes->text().trimmed();
    out.terrain = _terrain;
    out.facing = _facing;
    out.stake = _stake->text().trimmed();
    out.photo = _photo;
    // Hands the station over without storing it; it enters the database when the course itself is
    // saved.
    if (_onSave)
        _onSave(out);
}

// ------------------------------------------------------------------ editor

CourseEditorScreen::CourseEditorScreen(ServiceRegistry &registry, std::optional<Course> course,
                                       std::function<QList<FavoriteClub>()> favorites, QWidget *parent)
    : QWidget(parent), _registry(registry), _course(std::move(course)), _favoriteSource(std::move(favorites))
{
    setObjectName(QStringLiteral("courseEditorScreen"));
    // A caller may pass its own source of favorite clubs. Otherwise they are looked up through the
    // registry on each call, so a later change of archer or clubs is picked up. A missing
    // repository, or no active archer with an id, gives an empty list.
    if (!_favoriteSource) {
        _favoriteSource = [&registry]() {
            QList<FavoriteClub> out;
            const ArcherRepository *archers = registry.find<ArcherRepository>();
            const ClubRepository *clubs = registry.find<ClubRepository>();
            const auto archer = archers ? archers->active() : std::nullopt;
            if (!archer || !archer->id || !clubs)
                return out;
            QHash<QString, const ArcheryClub *> byId;
            for (const ArcheryClub &c : clubs->clubs())
                if (c.id)
                    byId.insert(*c.id, &c);
            // Follows the archer's own order of preference. An id without a matching club is
            // skipped.
            for (const QString &id : archers->preferredClubIdsFor(*archer->id))
                if (const ArcheryClub *c = byId.value(id))
                    out.append({c->name, c->location, c->notes});
            return out;
        };
    }
    // Without a course the fields start from an empty one, with "asa" as the scoring system. A
    // course passed in brings its own system, even when it has no id yet.
    const Course start = _course.value_or(Course{});
    _system = _course ? start.scoringSystem : QStringLiteral("asa");
    _photo = start.photo;
    // The working copy. Adding, removing and moving stations touch this list and leave _course as
    // it was opened.
    _targets = start.targets;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    BrandAppBar::Options bar;
    bar.title = title();
    bar.showBackAtRoot = true;
    outer->addWidget(new BrandAppBar(bar, this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);

    // The id, not the mere presence of a course, tells a stored course from a new one. A prefilled
    // course without an id still gets the favorite clubs here, gets no Delete button, and is saved
    // as new.
    if (!_course || !_course->id) {
        // This empty layout keeps the place above the name, so refreshFavorites() can take the
        // chips out and put new ones in at the same spot. For a stored course it stays null, which
        // switches refreshFavorites() off.
        _favoritesSlot = new QVBoxLayout;
        _favoritesSlot->setContentsMargins(0, 0, 0, 0);
        column->addLayout(_favoritesSlot);
        if (auto *archers = registry.find<ArcherRepository>())
            connect(archers, &Repository::changed, this, &CourseEditorScreen::refreshFavorites);
        if (auto *clubs = registry.find<ClubRepository>())
            connect(clubs, &ClubRepository::changed, this, &CourseEditorScreen::refreshFavorites);
    }

    // The name with its label and message, one part for the check on Save.
    _nameBox = new QWidget(body);
    auto *nameColumn = new QVBoxLayout(_nameBox);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(column->spacing());
    _nameLabel = new QLabel(QStringLiteral("Course name"), _nameBox);
    nameColumn->addWidget(_nameLabel);
    _name = field(QString(), start.name, _nameBox);
    _name->setObjectName(QStringLiteral("name"));
    nameColumn->addWidget(_name);
    _nameError = new QLabel(_nameBox);
    _nameError->setObjectName(QStringLiteral("nameError"));
    setStyleRole(_nameError, "alertText");
    _nameError->hide();
    nameColumn->addWidget(_nameError);
    column->addWidget(_nameBox);
    // The label is highlighted as long as the name is blank, apart from the error message, which
    // waits for a Save.
    const auto refreshName = [this] { highlightPending(_nameLabel, _name->text().trimmed().isEmpty()); };
    // textEdited comes from typing and not from setText(). That is why setName() clears the
    // message itself.
    connect(_name, &QLineEdit::textEdited, this, [this, refreshName] {
        showNameError(std::nullopt);
        refreshName();
    });
    refreshName();
    column->addWidget(new QLabel(QStringLiteral("Club"), body));
    _club = field(QString(), start.club, body);
    _club->setObjectName(QStringLiteral("club"));
    // Unlike the name this uses textChanged, which also follows setText(), so the chips keep up
    // with typing and with a club chosen by a chip.
    connect(_club, &QLineEdit::textChanged, this, &CourseEditorScreen::refreshChipSelection);
    column->addWidget(_club);
    LocationField::Options location;
    location.text = start.location;
    _location = new LocationField(location, body);
    column->addWidget(_location);

    auto *systems = new QHBoxLayout;
    systems->setSpacing(0);
    QList<QAbstractButton *> systemButtons;
    for (const ScoringSystem &s : ScoringSystem::all()) {
        auto *b = new QPushButton(s.name(), body);
        // setSystem() finds the button to check by this property, so the text on the button can
        // change freely.
        b->setProperty("systemId", s.id());
        systemButtons << b;
        systems->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, id = s.id()] { _system = id; });
    }
    _systems = joinSegments(systemButtons, this);
    // Needs the button group from the line above, since it goes through the group's buttons to
    // check the one for the starting system.
    setSystem(_system);
    column->addLayout(systems);

    column->addWidget(new QLabel(QStringLiteral("Notes"), body));
    _notes = field(QStringLiteral("parking, check-in, which loop…"), start.notes, body);
    _notes->setObjectName(QStringLiteral("notes"));
    column->addWidget(_notes);
    _photoField = new PhotoField(_photo, PhotoField::Options{QString(MediaFolder::coursePhotos), 140, 1600, std::nullopt}, body);
    connect(_photoField, &PhotoField::photoChanged, this, [this](const std::optional<QString> &p) { _photo = p; });
    column->addWidget(_photoField);

    // The targets' header with "Add target" and the message of a Save without targets.
    _targetsBox = new QWidget(body);
    auto *targetsColumn = new QVBoxLayout(_targetsBox);
    targetsColumn->setContentsMargins(0, 0, 0, 0);
    targetsColumn->setSpacing(column->spacing());
    auto *add = new QPushButton(QStringLiteral("Add target"), _targetsBox);
    add->setObjectName(QStringLiteral("addTarget"));
    add->setFlat(true);
    // No index means a new station at the end of the list.
    connect(add, &QPushButton::clicked, this, [this] { editTarget(std::nullopt); });
    auto *headerRow = new QHBoxLayout;
    _header = new QLabel(_targetsBox);
    _header->setObjectName(QStringLiteral("targetsHeader"));
    QFont bold = _header->font();
    bold.setBold(true);
    _header->setFont(bold);
    headerRow->addWidget(_header, 1);
    headerRow->addWidget(add);
    targetsColumn->addLayout(headerRow);
    _targetsError = alertLabel(QStringLiteral("targetsError"), _targetsBox);
    targetsColumn->addWidget(_targetsError);
    column->addWidget(_targetsBox);
    _emptyNote = caption(QStringLiteral("Add each station in shooting order. Long-press and drag to reorder."), body);
    _emptyNote->setWordWrap(true);
    column->addWidget(_emptyNote);
    _list = new QListWidget(body);
    _list->setObjectName(QStringLiteral("targets"));
    setStyleProperty(_list, "rows", QStringLiteral("widgets"));
    _list->setDragDropMode(QAbstractItemView::InternalMove);
    _list->setMinimumHeight(160);
    // A drag has already moved the row in the widget, and this brings _targets in line. Dragging
    // row 1 to below row 3 reports row 4, which becomes index 3 once the moved row is counted out.
    // Dragging row 3 to the top reports 0, which stays 0.
    connect(_list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                // Qt counts the drop row in the list with the moved row still in it.
                moveTarget(start, row > start ? row - 1 : row);
            });
    // The row is looked up at the moment of activation, so it is right after a reorder as well.
    connect(_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { editTarget(_list->row(item)); });
    // Alt+Up and Alt+Down move the station whose row holds the keys.
    for (const auto &[key, step] : {std::pair{Qt::Key_Up, -1}, std::pair{Qt::Key_Down, 1}}) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | key), _list);
        // The shortcut has to work while a button inside a row has the focus, not just the list
        // itself.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] {
            // The name of the focused widget goes along, so the rebuilt row can give the focus
            // back to the same button. If the list itself has the focus, its name matches no
            // button and the focus returns to the list.
            const int row = targetRowOf(QApplication::focusWidget());
            if (row >= 0)
                stepTarget(row, step, QApplication::focusWidget()->objectName());
        });
    }
    column->addWidget(_list);

    FormActionsOptions actions;
    actions.onSave = [this] { save(); }; // Cancel asks the page stack, which asks this page
    // Deleting makes sense for a course that is stored, so a new one gets no Delete button.
    if (_course && _course->id) {
        actions.deleteTitle = QStringLiteral("Delete course?");
        actions.deleteMessage = QStringLiteral("\"%1\" will be removed. Rounds already scored on it are kept.").arg(_course->name);
        actions.onDelete = [this] {
            const qint64 id = *_course->id;
            _registry.get<CourseRepository>().remove(id);
            requestSyncNow(_registry);
            // Leaves directly. requestLeave() could ask about unsaved changes to a course that has
            // just been removed.
            leave();
        };
    }
    _actions = new FormActions(actions, body);
    column->addWidget(_actions);
    column->addStretch(1);
    refreshTargets();
    refreshFavorites();
    // Has to come after all fields are filled, or filling them would itself count as a change.
    _initial = snapshot();
    if (_course && _course->id)
        _opened = edited();
}

QString CourseEditorScreen::title() const
{
    return _course ? QStringLiteral("Edit course") : QStringLiteral("New course");
}

QList<FavoriteClub> CourseEditorScreen::favoriteClubs() const
{
    return _favoriteSource ? _favoriteSource() : QList<FavoriteClub>{};
}

// Builds the chips anew whenever the archers or the clubs change. It returns early for a stored
// course, which has no slot for them.
void CourseEditorScreen::refreshFavorites()
{
    if (!_favoritesSlot)
        return;
    if (_favorites) {
        // A chip may be the one whose tap led here: it goes once the tap is done.
        _favorites->hide();
        _favoritesSlot->removeWidget(_favorites);
        _favorites->deleteLater();
        _favorites = nullptr;
    }
    const QList<FavoriteClub> clubs = favoriteClubs();
    // Without favorites the heading is left out too.
    if (clubs.isEmpty())
        return;
    _favorites = new QWidget(this);
    _favorites->setObjectName(QStringLiteral("favoriteClubs"));
    auto *fav = new QVBoxLayout(_favorites);
    fav->setContentsMargins(0, 0, 0, 0);
    fav->addWidget(caption(QStringLiteral("Your favorite clubs"), _favorites));
    auto *chips = new FlowRow(nullptr, 8, 4);
    const QIcon star = stockIcon(QStringLiteral("star"), QPalette::Highlight); // the primary colour
    for (const FavoriteClub &club : clubs) {
        auto *chip = new QPushButton(star, club.name, _favorites);
        chip->setCheckable(true);
        chip->setObjectName(QStringLiteral("clubChip"));
        chip->setProperty("variant", QStringLiteral("chip"));
        chip->setProperty("clubName", club.name);
        // The club is captured by value, because the list it comes from ends with this function.
        connect(chip, &QPushButton::clicked, this, [this, club] { chooseClub(club); });
        chips->addWidget(chip);
    }
    fav->addLayout(chips);
    _favoritesSlot->addWidget(_favorites);
    refreshChipSelection();
}

// A chip is checked when the trimmed club field equals its name exactly, so typing a favorite's
// name selects its chip and changing one letter clears it.
void CourseEditorScreen::refreshChipSelection()
{
    if (!_favorites)
        return;
    const QString club = _club->text().trimmed();
    for (QPushButton *chip : _favorites->findChildren<QPushButton *>(QStringLiteral("clubChip")))
        chip->setChecked(chip->property("clubName").toString() == club);
}

// Name and location are replaced by the club's, but notes the user has already written are kept.
void CourseEditorScreen::chooseClub(const FavoriteClub &club)
{
    _club->setText(club.name);
    _location->setText(club.location);
    if (_notes->text().trimmed().isEmpty())
        _notes->setText(club.notes);
    // Needed when the tapped club is already in the field. The click has just unchecked the chip,
    // and setting the same text sends no textChanged, so nothing else would check it again.
    refreshChipSelection();
}

// Puts all the user can change into one text. The stations go in by list order, so a reorder
// counts as a change. A deer at 30 yards on flat ground with nothing else set gives
// "|deer||30||flat||||". Any new field of the course or a station must be added here, or edits to
// it go unnoticed on leaving.
QString CourseEditorScreen::snapshot() const
{
    QStringList parts{_name->text().trimmed(), _club->text().trimmed(), _location->text().trimmed(),
                      _notes->text().trimmed(), _system, _photo.value_or(QString())};
    for (const CourseTarget &t : _targets) {
        parts << QStringList{t.label, t.animal, t.targetCatalogId.value_or(QString()), number(t.yards), t.notes,
                             t.terrain, number(t.angleDeg), t.facing, t.stake, t.photo.value_or(QString())}
                     .join(u'|');
    }
    return parts.join(separator);
}

// Compares contents and keeps no flag, so an edit that is typed and then undone leaves the page
// unchanged.
bool CourseEditorScreen::dirty() const { return snapshot() != _initial; }

void CourseEditorScreen::setName(const QString &name)
{
    _name->setText(name);
    showNameError(std::nullopt);
}

// Message, visibility and the mark on the box change together; no value clears all three. save()
// relies on the mark to scroll to the first problem.
void CourseEditorScreen::showNameError(const std::optional<QString> &message)
{
    _nameError->setText(message.value_or(QString()));
    _nameError->setVisible(message.has_value());
    FormCheck::markInvalid(_nameBox, message.has_value());
}

// Works like showNameError() for the targets' header. refreshTargets() also calls it to clear the
// message as soon as there is a station.
void CourseEditorScreen::showTargetsError(const std::optional<QString> &message)
{
    _targetsError->setText(message.value_or(QString()));
    _targetsError->setVisible(message.has_value());
    FormCheck::markInvalid(_targetsBox, message.has_value());
}

void CourseEditorScreen::setSystem(const QString &system)
{
    _system = system;
    // Checks the buttons to match, so that a system set from code shows like one that was clicked.
    for (QAbstractButton *b : _systems->buttons())
        b->setChecked(b->property("systemId").toString() == system);
}

// With five stations, index 2 replaces the third one. No index, or one outside the list, appends.
void CourseEditorScreen::applyTarget(std::optional<int> index, const CourseTarget &target)
{
    if (index && *index >= 0 && *index < _targets.size())
        _targets[*index] = target;
    else
        _targets.append(target);
    refreshTargets();
}

void CourseEditorScreen::removeTarget(int index)
{
    if (index >= 0 && index < _targets.size())
        _targets.removeAt(index);
    refreshTargets();
}

// The station is taken out first, so the target index counts in the shorter list. Moving B in A B
// C D E from 1 to 3 leaves A C D E and then gives A C D B E. Larger targets are clamped to the
// end.
void CourseEditorScreen::moveTarget(int from, int to)
{
    if (from < 0 || from >= _targets.size())
        return;
    const CourseTarget moved = _targets.takeAt(from);
    _targets.insert(std::clamp(to, 0, int(_targets.size())), moved);
    // Waits for the event loop. The call can come from the list's own move signal or from a button
    // in a row, and clearing the list there would delete them while they are still at work.
    QMetaObject::invokeMethod(this, [this] { refreshTargets(); }, Qt::QueuedConnection);
}

// A step past either end does nothing. The wish for the focus is noted before the move, because
// the queued refreshTargets() is what fulfils it.
void CourseEditorScreen::stepTarget(int index, int step, const QString &keysOn)
{
    const int to = index + step;
    if (index < 0 || index >= _targets.size() || to < 0 || to >= _targets.size())
        return;
    _keysAfterMove = TargetKeys{to, keysOn};
    moveTarget(index, to);
}

int CourseEditorScreen::targetRowOf(const QWidget *widget) const
{
    // With the focus on the list itself its current row counts, which is -1 if there is none.
    // Otherwise the row that is, or contains, the widget is searched for; -1 means the widget
    // belongs to no row.
    if (widget == _list)
        return _list->currentRow();
    for (int i = 0; i < _list->count(); ++i) {
        const QWidget *row = _list->itemWidget(_list->item(i));
        if (row && (row == widget || row->isAncestorOf(widget)))
            return i;
    }
    return -1;
}

// Makes all rows again from _targets. Every change to the list must end here, because the row
// buttons hold their index as it was when the row was made.
void CourseEditorScreen::refreshTargets()
{
    _header->setText(QStringLiteral("%1 targets").arg(_targets.size()));
    // A station clears the message, but an empty list doesn't bring it up: that is left to save(),
    // so a new course doesn't open with an error.
    if (!_targets.isEmpty())
        showTargetsError(std::nullopt);
    _emptyNote->setVisible(_targets.isEmpty());
    _list->setVisible(!_targets.isEmpty());
    _list->clear();
    for (int i = 0; i < _targets.size(); ++i) {
        const CourseTarget &t = _targets[i];
        QStringList sub;
        if (t.targetCatalogId) {
            // A model id that the catalog doesn't know adds nothing to the line.
            if (const auto model = CatalogData::instance().targetCatalogById(t.targetCatalogId))
                sub << modelName(*model);
        }
        if (!t.shotLine().isEmpty())
            sub << t.shotLine();
        if (!t.notes.isEmpty())
            sub << t.notes;
        auto *item = new QListWidgetItem(_list);
        auto *row = new QWidget(_list);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 8, 4);
        auto *lead = new QLabel(row);
        lead->setFixedSize(44, 44);
        lead->setAlignment(Qt::AlignCenter);
        // The photo is shown if its file is still there; otherwise the station's number takes its
        // place.
        if (t.photo && QFileInfo::exists(*t.photo))
            lead->setPixmap(QPixmap(*t.photo).scaled(44, 44, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        else {
            lead->setText(QString::number(i + 1));
            lead->setStyleSheet(QStringLiteral("border-radius: 22px; background: palette(alternate-base);"));
        }
        layout->addWidget(lead);
        auto *text = new QLabel(t.title() + (sub.isEmpty() ? QString() : QStringLiteral("\n") + sub.join(QStringLiteral(" · "))), row);
        layout->addWidget(text, 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("removeTarget"));
        remove->setText(QStringLiteral("✕"));
        remove->setToolTip(QStringLiteral("Remove this target"));
        DestructiveControls::mark(remove);
        followSchemeColor(remove, QPalette::ButtonText, &ColorScheme::error);
        connect(remove, &QToolButton::clicked, this, [this, i] {
            const QString name = _targets[i].title();
            // The answer comes through a callback, and the page may be gone by then. The guarded
            // pointer turns null in that case and the answer is ignored.
            QPointer<CourseEditorScreen> self(this);
            confirmDelete(this, QStringLiteral("Remove target %1?").arg(i + 1),
                          name + QStringLiteral(" is taken out of this course. Nothing is deleted for good until you tap Save."),
                          [self, i](bool yes) {
                              if (yes && self)
                                  self->removeTarget(i);
                          },
                          QStringLiteral("Remove"));
        });
        for (const auto &[name, step, arrow, tip, keys] :
             {std::tuple{"moveTargetUp", -1, "↑", "Move up", "Alt+Up"},
              std::tuple{"moveTargetDown", 1, "↓", "Move down", "Alt+Down"}}) {
            auto *move = new QToolButton(row);
            move->setObjectName(QString::fromLatin1(name));
            move->setText(QString::fromUtf8(arrow));
            move->setAccessibleName(QString::fromLatin1(tip));
            move->setToolTip(QString::fromLatin1(tip) + QStringLiteral(" (") + QString::fromLatin1(keys) + u')');
            // The first row can't go up (0 - 1 is below 0) and the last can't go down, so those
            // buttons are disabled.
            move->setEnabled(i + step >= 0 && i + step < _targets.size());
            // The list is built anew once the click is done.
            connect(move, &QToolButton::clicked, this, [this, i, step = step, name = move->objectName()] {
                stepTarget(i, step, name);
            });
            // The remove button isn't in the layout yet, so indexOf() gives -1 and insertWidget()
            // appends. The order becomes up, down and then remove, which is added after the loop.
            layout->insertWidget(layout->indexOf(remove), move);
        }
        layout->addWidget(remove);
        // Taken after the buttons are in, so the row's height allows for all of them.
        item->setSizeHint(row->sizeHint());
        _list->setItemWidget(item, row);
    }
    // The wish is taken and cleared in one step, so a later rebuild for another reason doesn't
    // pull the focus into the list.
    if (const std::optional<TargetKeys> keys = std::exchange(_keysAfterMove, std::nullopt); keys && keys->row < _list->count()) {
        // The moved station keeps the keys: on the list, or on its own button of the
        // same kind (the other one at the end of the list).
        _list->setCurrentRow(keys->row);
        QWidget *row = _list->itemWidget(_list->item(keys->row));
        auto *same = row && !keys->control.isEmpty() ? row->findChild<QToolButton *>(keys->control) : nullptr;
        // Moving the second station up puts it first, where its up button is disabled. The focus
        // then goes to its down button, so the keys stay on the same station.
        if (same && !same->isEnabled() && keys->control.startsWith(QLatin1String("moveTarget")))
            same = row->findChild<QToolButton *>(keys->control == QLatin1String("moveTargetUp")
                                                     ? QStringLiteral("moveTargetDown")
                                                     : QStringLiteral("moveTargetUp"));
        if (same && same->isEnabled())
            same->setFocus(Qt::OtherFocusReason);
        else
            _list->setFocus(Qt::OtherFocusReason);
    }
}

void CourseEditorScreen::editTarget(std::optional<int> index)
{
    // The sheet works on a copy, so cancelling leaves the list untouched.
    const std::optional<CourseTarget> target =
        index && *index < _targets.size() ? std::optional<CourseTarget>(_targets[*index]) : std::nullopt;
    const int position = index.value_or(int(_targets.size()));
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    // The sheet closes with a plain value, so the station travels beside it in this shared holder.
    // Both callbacks own it, whichever of them lives longer.
    auto result = std::make_shared<std::optional<CourseTarget>>();
    QPointer<CourseEditorScreen> self(this);
    openAdaptiveSheet(
        [target, position, result](AdaptiveSheet &sheet) {
            return new CourseTargetSheet(
                target, position,
                [result, &sheet](const CourseTarget &t) {
                    *result = t;
                    // The value just says that the station was confirmed. Cancel rejects the sheet
                    // instead, and the callback below changes nothing without a value.
                    sheet.closeWith(true);
                },
                [&sheet] { sheet.reject(); }, &sheet);
        },
        this,
        [self, index, result](const std::optional<QVariant> &value) {
            if (self && value && *result)
                self->applyTarget(index, **result);
        },
        options);
}

// Builds the course from the fields as they stand, with the texts trimmed. It serves both as the
// baseline at opening and as the result on Save.
Course CourseEditorScreen::edited() const
{
    Course course;
    course.id = _course ? _course->id : std::nullopt;
    // The uuid goes along with an id and is dropped without one, so a prefilled course is stored
    // as a course of its own.
    course.uuid = _course && _course->id ? _course->uuid : std::nullopt;
    course.name = _name->text().trimmed();
    course.club = _club->text().trimmed();
    course.location = _location->text().trimmed();
    course.notes = _notes->text().trimmed();
    course.scoringSystem = _system;
    course.photo = _photo;
    for (int i = 0; i < _targets.size(); ++i) {
        CourseTarget t = _targets[i];
        // Numbers the stations by their place in the list, from 0 without gaps, whatever positions
        // they had before moves and removals.
        t.position = i;
        course.targets.append(t);
    }
    return course;
}

// A page removed from a QStackedWidget keeps it as parent until it is deleted. Asking for the
// index leaves such a page out, so it no longer reports input. Without a stack the contents alone
// decide.
bool CourseEditorScreen::hasUnsavedInput() const
{
    const auto *stack = qobject_cast<const QStackedWidget *>(parentWidget());
    return (!stack || stack->indexOf(const_cast<CourseEditorScreen *>(this)) >= 0) && dirty();
}

// Gives true when the course was stored and the page was told to close. In the other cases the
// editor stays open with its input.
bool CourseEditorScreen::save()
{
    const bool named = !_name->text().trimmed().isEmpty();
    // Both checks run before returning, so a blank name and a missing station are reported
    // together.
    showNameError(named ? std::nullopt : std::optional<QString>(QStringLiteral("Give the course a name")));
    showTargetsError(_targets.isEmpty() ? std::optional<QString>(noTargetsMessage) : std::nullopt);
    if (!named || _targets.isEmpty()) {
        FormCheck::revealFirstInvalid(this);
        return false;
    }
    try {
        // A course edited here takes only what the user changed onto it as stored now.
        CourseRepository &courses = _registry.get<CourseRepository>();
        // The difference between _opened and edited() is what the user changed. A new course has
        // no such baseline and is saved whole.
        if (_course && _course->id && _opened)
            courses.change(*_course->id, *_opened, edited());
        else
            courses.save(edited());
    } catch (const std::exception &error) {
        // Deleted elsewhere meanwhile, or the disk refused: the editor stays with the user's work.
        ErrorLog::record(QStringLiteral("Save course"), error);
        showMessageBar(this, QStringLiteral("Couldn't save. Try again."));
        return false;
    }
    requestSyncNow(_registry);
    // Closes without asking. The page still differs from its first snapshot, so requestLeave()
    // would question changes that have just been stored.
    leave();
    return true;
}

// Closes at once when nothing changed, and otherwise when the user agrees to discard. The guarded
// pointer covers a page that is gone before the answer comes.
void CourseEditorScreen::requestLeave()
{
    if (!dirty()) {
        leave();
        return;
    }
    QPointer<CourseEditorScreen> self(this);
    confirmDiscard(this, QStringLiteral("Discard your changes?"),
                   QStringLiteral("This course has changes that haven't been saved."), [self](bool discard) {
                       if (discard && self)
                           self->leave();
                   });
}

void CourseEditorScreen::leave() { closeCurrentPage(this); }

void registerCourseEditorPage(ServiceRegistry &registry)
{
    PageBuilders &pages = registry.get<PageBuilders>();
    // The builder keeps a reference to the registry, so the registry has to outlive it. The caller
    // receives a page without a parent and has to place it.
    pages.courseEditorScreen = [&registry](std::optional<Course> course) {
        return new CourseEditorScreen(registry, std::move(course));
    };
}
