/*
 * Shows the page of one stored bow and keeps it in step with the store. Each store change runs
 * `rebuild`, which reads the bow again by its id and asks `parts` for the page's widgets in order.
 * `_parts` hands back the widget of the last build when the text it is kept under is the same, so
 * a part must name in that text what it draws. Handlers hold ids rather than the values they were
 * built with and read the store at the tap; they save or delete there and leave it to the next
 * rebuild to show the result.
 */
#include "features/profiles/ui/bow/bow_detail_screen.h"

#include "bow3d/bow_types.h"
#include "bow3d/ui/bow_viewer.h"
#include "data/archer_repository.h"
#include "data/catalog/catalog_data.h"
#include "data/profile_repository.h"
#include "features/profiles/bow_page_rules.h"
#include "features/profiles/profile_rules.h"
#include "features/profiles/ui/bow/bow_panels.h"
#include "features/profiles/ui/bow/measurement_guide_screen.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "widgets/adaptive_sheet.h"
#include "support/number_rules.h"
#include "support/service_registry.h"
#include "theme/app_theme.h"
#include "theme/ui/scheme_of.h"
#include "widgets/brand_app_bar.h"
#include "widgets/expandable_section.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kept_widgets.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/focus_memory.h"
#include "widgets/keyboard/tab_order.h"
#include "widgets/kit/equipment_icons.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"
#include "widgets/rebuilt_part.h"

#include <QColorDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace profiles;

namespace {

// A 40 px icon button of an accessory row; its tooltip names it for screen readers too.
QToolButton *iconButton(const QIcon &icon, const QString &name)
{
    auto *button = new QToolButton;
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

// A round colour swatch; a ring marks the current choice.
class ColorSwatch : public QToolButton
{
public:
    // A missing colour stands for two different swatches, "None" and "Custom colour"; only the
    // tooltip tells them apart when painting.
    ColorSwatch(std::optional<QColor> color, const QString &tooltip, bool current, QWidget *parent = nullptr)
        : QToolButton(parent), _color(color), _current(current)
    {
        setFixedSize(32, 32);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
    }
    bool current() const { return _current; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 3 px margin leaves a circle 26 px wide in the 32 px button. The ring is drawn
        // centred on the circle's edge, so half of its 2.5 px width falls outside and needs that
        // room to avoid being cut off.
        const QRectF circle = QRectF(rect()).adjusted(3, 3, -3, -3);
        // The tooltip text is compared literally, here and below, with the one `colorRows` passes.
        // Changing the wording in only one place would paint the custom swatch as "None".
        if (_color) {
            painter.setBrush(*_color);
        } else if (toolTip() == QLatin1String("Custom colour")) {
            // Seven stops go round the circle 60 degrees of hue apart. The last one, i = 6, gives
            // 360 % 360 = 0, the hue of the first stop, so the sweep closes without a visible
            // seam.
            QConicalGradient sweep(circle.center(), 0);
            for (int i = 0; i <= 6; ++i)
                sweep.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 220, 230));
            painter.setBrush(sweep);
        } else {
            painter.setBrush(QColor(0x3A, 0x3D, 0x42));
        }
        painter.setPen(_current ? QPen(palette().color(QPalette::Highlight), 2.5) : QPen(palette().color(QPalette::Mid), 1));
        painter.drawEllipse(circle);
        // The same case as the dark fill above: the "no colour" sign. Taking 8 px off each side of
        // the 26 px circle leaves a ring 10 px wide, and the stroke runs from (2, 2) to (8, 8)
        // within it, so its ends stay inside the ring.
        if (!_color && toolTip() != QLatin1String("Custom colour")) {
            painter.setPen(QPen(QColor(255, 255, 255, 140), 1.6));
            const QRectF inner = circle.adjusted(8, 8, -8, -8);
            painter.drawEllipse(inner);
            painter.drawLine(inner.topLeft() + QPointF(2, 2), inner.bottomRight() - QPointF(2, 2));
        }
    }

private:
    std::optional<QColor> _color;
    bool _current;
};

// One line of the specs: the label on the left, the value on the right, each with half of the
// stretch. An empty value shows as a dash, so the row still says that the figure is not known.
// Neither text wraps, and the fixed vertical policy keeps the row from growing in height.
QWidget *specRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    row->setMinimumWidth(320);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *name = plainLabel(label);
    name->setWordWrap(false);
    layout->addWidget(name, 1);
    auto *shown = plainLabel(value.isEmpty() ? QStringLiteral("—") : value);
    shown->setWordWrap(false);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(shown, 1);
    return row;
}

} // namespace

BowDetailScreen::BowDetailScreen(ServiceRegistry &services, qint64 bowId, QWidget *parent)
    : QWidget(parent), _services(services), _bowId(bowId), _column(new QVBoxLayout(this))
{
    _column->setContentsMargins(0, 0, 0, 0);
    // The bar stays across rebuilds: Back is offered wherever the page is pushed, even
    // as the first page of a stack (Home's), but not as a detail pane's own page.
    _edit = new QToolButton;
    _edit->setObjectName(QStringLiteral("editBow"));
    _edit->setIcon(stockIcon(QStringLiteral("edit"), QPalette::Highlight));
    _edit->setIconSize(QSize(22, 22));
    _edit->setToolTip(QStringLiteral("Edit"));
    _edit->setAccessibleName(QStringLiteral("Edit"));
    _edit->setAutoRaise(true);
    // The bow is read at the click, so the form opens with what is stored now. If the bow has been
    // deleted in the meantime the click does nothing.
    connect(_edit, &QToolButton::clicked, this, [this] {
        if (const std::optional<BowProfile> bow = _services.get<ProfileRepository>().bowById(_bowId))
            openBowForm(this, _services, *bow);
    });
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Bow");
    bar.iconWidget = new BowIcon(24);
    bar.actions = {_edit};
    bar.showBackAtRoot = true;
    _bar = new BrandAppBar(bar);
    _column->addWidget(_bar);
    // The body stays across changes, with its scroll; its parts are kept or made anew.
    _content = new QWidget;
    _contentColumn = new QVBoxLayout(_content);
    _contentColumn->setContentsMargins(16, 12, 16, 32);
    _contentColumn->setSpacing(10);
    // The stretch stays last in the column: `rebuild` places the parts from index 0, ahead of it,
    // so a short page keeps to the top instead of spreading out.
    _contentColumn->addStretch();
    _body = scrolling(_content);
    _column->addWidget(_body);
    // These two lines come last because `rebuild` uses the bar, the edit button, the content
    // widget and its column, which must exist by then.
    rebuildOnStoreChange(this, services, [this] { rebuild(); });
    rebuild();
}

// Brings the page up to the stored bow. The order matters: what the old widgets know (open
// sections, keyboard focus) is read before they go, then the new list is placed, then the
// leftovers are swept, and focus is restored last.
void BowDetailScreen::rebuild()
{
    const std::optional<BowProfile> found = _services.get<ProfileRepository>().bowById(_bowId);
    _bar->setTitle(found ? found->name : QStringLiteral("Bow"));
    _edit->setVisible(found.has_value());
    if (!found) {
        // A deleted bow closes its page.
        QPointer<BowDetailScreen> self(this);
        // Closing waits for the next turn of the event loop, because `rebuild` may be running
        // inside a store change or inside the constructor, where taking the page away would pull
        // it from under its caller. The guard covers a page that is already gone by then.
        QTimer::singleShot(0, this, [self] {
            if (self)
                closeCurrentPage(self);
        });
        return;
    }
    // The parts that show what they showed stay as they are, with the keys when they
    // hold them, and the page keeps its scroll; a part made anew takes the place of
    // its old one, a section in it open as the old one was, and the keys (the
    // window's own, also while a sheet opened from the page is over it) go to the
    // same control in it.
    const QStringList open = openSections(_content);
    const QList<QWidget *> parts = this->parts(*found);
    // A kept part is already a child of the content widget and has its sections as the user left
    // them. Only a part made in this build still has another parent or none, so only those get the
    // remembered open sections. This has to run before the parts are placed, which would hide the
    // difference.
    for (QWidget *part : parts)
        if (part->parentWidget() != _content)
            reopenSections(part, open);
    QWidget *focus = window()->focusWidget();
    const auto holds = [focus](const QWidget *part) { return part == focus || part->isAncestorOf(focus); };
    // True only when the focus is inside the page but in none of the parts of this build, which
    // means its widget is about to go. In the other cases the focus is left alone, so a change in
    // the store does not pull it away from a kept row or from another part of the window.
    const bool keysOnAPartThatGoes =
        focus && _content->isAncestorOf(focus) && std::none_of(parts.begin(), parts.end(), holds);
    const FocusMemory keys = keysOnAPartThatGoes ? FocusMemory::of(focus, _content) : FocusMemory();
    placeInOrder(_contentColumn, 0, parts);
    // Has to follow the `take` calls of this build, since they decide which widgets are still
    // wanted, and the focus memory above, which reads a widget that may go here.
    _parts.sweep();
    TabOrder::followLayout(_content);
    if (!keys.isEmpty()) {
        // Lays the new parts out now instead of at the next layout event, so that the control
        // receiving the focus already has its place on the page.
        _contentColumn->activate();
        keys.restore(_content);
    }
}

// Builds the page from top to bottom as a list of widgets, a mix of kept and new ones; the caller
// places them. The handlers left in the widgets outlive this call, so they capture by value or
// through `this`, not by reference to the locals here.
QList<QWidget *> BowDetailScreen::parts(const BowProfile &bow)
{
    auto &archers = _services.get<ArcherRepository>();
    const CatalogData &catalogs = CatalogData::instance();
    const std::optional<CatalogBow> catalog = catalogs.catalogById(bow.catalogId);
    const EffectiveBow effective = effectiveBow(bow, catalog);
    // Two different selections of gear. The 3D model is given each item in the store that belongs
    // to this bow, whoever the archer is, while the accessory list below holds only the items of
    // the active archer. With no active archer the list is empty, though the model still gets its
    // gear.
    QList<GearItem> modelGear;
    for (const GearItem &item : archers.gear())
        if (item.bowId == bow.id)
            modelGear << item;
    QList<GearItem> accessories;
    const std::optional<ArcherProfile> active = archers.active();
    if (active && active->id)
        for (const GearItem &item : archers.gearFor(*active->id))
            if (item.bowId == bow.id)
                accessories << item;

    QList<QWidget *> out;
    // A part under a text that names everything it shows and does: made anew when
    // that changes, else the last build's part as it is.
    const auto part = [this, &out](const QString &shows, const std::function<QWidget *()> &make) {
        // A value that `make` draws but `shows` leaves out would go stale: the text would still
        // match after a change and the old widget would stay.
        out << _parts.take(shows, make);
    };
    const auto header = [&part](const QString &title) {
        part(QStringLiteral("header\n") + title, [title] { return new SectionHeader(title); });
    };
    // The separator keeps neighbouring fields apart: without it "ab" with "c" and "a" with "bc"
    // would give one and the same text.
    const auto join = [](const QStringList &lines) { return lines.join(QLatin1Char('\n')); };
    // An unset colour gives an empty text and the value 0 gives "0", so the two do not pass for
    // the same state.
    const auto colour = [](std::optional<qint64> value) { return value ? QString::number(*value) : QString(); };

    // The model is one view that follows the bow in place.
    const BowSpec spec = bowPageSpec(bow, modelGear);
    // The text here is constant, so one view lasts as long as the page and changes reach it
    // through the second function. It passes on a new spec only when it differs from the shown
    // one, which leaves the view alone when the change was elsewhere, such as in a tape's name.
    out << _parts.take(
        QStringLiteral("model"),
        [this, &spec] {
            auto *viewer = new BowViewer(spec, themeOf(palette()).scheme());
            viewer->setPanelHeight(340);
            return viewer;
        },
        [&spec](QWidget *widget) {
            auto *viewer = static_cast<BowViewer *>(widget);
            if (!(viewer->spec() == spec))
                viewer->setSpec(spec);
        });

    // Plain copies for the handlers: a save needs only the id and the services, not the page or
    // the `bow` passed in, which is gone after this call.
    const qint64 bowId = _bowId;
    ServiceRegistry *services = &_services;
    // Each change starts from the bow as the store holds it at the tap.
    const auto saveChanges = [services, bowId](const BowProfileChanges &changes) {
        auto &store = services->get<ProfileRepository>();
        if (const std::optional<BowProfile> stored = store.bowById(bowId))
            store.saveBow(stored->copyWith(changes));
    };
    const std::optional<QString> stock = catalogs.catalogImageFor(bow.catalogId);
    const QString photoPath = bow.photo.value_or(QString());
    // Whether the photo file exists is part of the text, so a file that appears or vanishes under
    // an unchanged path still gets a new panel at the next rebuild.
    part(join({QStringLiteral("photo"), photoPath, QFile::exists(photoPath) ? QStringLiteral("found") : QString(),
               stock.value_or(QString()), effective.caption}),
         [&] {
             auto *photo = new BowPhotoPanel(bow, stock, effective.caption, saveChanges);
             photo->setObjectName(QStringLiteral("bowPhoto"));
             return photo;
         });
    // Shown only while neither the bow's own axle-to-axle length nor a catalog entry is there to
    // give the model its size; either one removes the note at the next rebuild.
    if (bow.axleToAxleIn <= 0 && !catalog) {
        const QString generic = QStringLiteral(
            "Generic proportions -- add axle-to-axle and brace height (or pick a catalog model) for an accurate model.");
        part(QStringLiteral("note\n") + generic, [generic] { return mutedLabel(generic); });
    }

    header(QStringLiteral("3D model"));
    const QString make = effective.make.value_or(QString());
    const QString model = effective.model.value_or(QString());
    // The closing "set" tells a finish stored as an empty name from no finish at all, as both give
    // an empty text in the field before it. Make and model are included because the picker is
    // built from them.
    part(join({QStringLiteral("riserFinish"), make, model, bow.finish.value_or(QString()),
               bow.finish ? QStringLiteral("set") : QString()}),
         [&] {
             auto *riser = new FinishPicker(make, model, bow.finish, QStringLiteral("Default finish"),
                                            [saveChanges](const std::optional<QString> &name) {
                                                BowProfileChanges changes;
                                                changes.finish = name;
                                                // Choosing the default passes no name. An empty
                                                // `finish` on its own looks like a field this change
                                                // does not touch, so the flag says outright that the
                                                // stored finish is to be removed.
                                                changes.clearFinish = !name;
                                                saveChanges(changes);
                                            });
             riser->setObjectName(QStringLiteral("riserFinish"));
             return new CollapsibleSection(QStringLiteral("Riser finish"),
                                           QStringLiteral("Colour of the riser in the 3D model"), {riser});
         });
    // Kept under its own first word, so that it is not mistaken for the riser section when both
    // have the same make, model and finish.
    part(join({QStringLiteral("limbFinish"), make, model, bow.limbFinish.value_or(QString()),
               bow.limbFinish ? QStringLiteral("set") : QString()}),
         [&] {
             auto *limbs = new FinishPicker(make, model, bow.limbFinish, QStringLiteral("Match riser"),
                                            [saveChanges](const std::optional<QString> &name) {
                                                BowProfileChanges changes;
                                                changes.limbFinish = name;
                                                changes.clearLimbFinish = !name;
                                                saveChanges(changes);
                                            });
             limbs->setObjectName(QStringLiteral("limbFinish"));
             return new CollapsibleSection(QStringLiteral("Limb finish"), QStringLiteral("Colour of the limbs"), {limbs});
         });
    QStringList strings;
    for (const qint64 value : bow.stringColors)
        strings << QString::number(value);
    // Each colour has a fixed line, and the string colours share one in their order. Moving a
    // value from the cable to the serving, or swapping the two string colours, therefore changes
    // the text and gives a new section with the rings in the right places.
    part(join({QStringLiteral("colours"), strings.join(QLatin1Char(' ')), colour(bow.cableColor),
               colour(bow.servingColor), colour(bow.servingColorTop), colour(bow.servingColorBottom)}),
         [&] {
             return new CollapsibleSection(QStringLiteral("String & serving"),
                                           QStringLiteral("String, serving and cable colours"), {colorRows(bow)});
         });

    header(QStringLiteral("Details"));
    const std::vector<std::pair<QString, QString>> specRows = bowSpecRows(bow, catalog);
    // Label and value of each row go into the text, so one changed figure remakes the whole
    // section; `rebuild` then opens it again if it was open.
    QStringList specTexts{QStringLiteral("specs")};
    for (const auto &[label, value] : specRows)
        specTexts << label + QLatin1Char('\t') + value;
    part(join(specTexts), [&] {
        std::vector<QWidget *> specs;
        for (const auto &[label, value] : specRows)
            specs.push_back(specRow(label, value));
        auto *measure = textButton(QStringLiteral("Measure on the bow"));
        connect(measure, &QPushButton::clicked, this,
                [this] { openDetail(this, new MeasurementGuideScreen(_services, _bowId)); });
        specs.push_back(measure);
        return new CollapsibleSection(QStringLiteral("Specs"), QStringLiteral("Size, weight, speed and sight set-up"),
                                      specs, true);
    });

    // Runs parallel to `accessories`: one entry per item in the same order, empty where no weight
    // is known. The rows below index both lists with the same `i`, so an item must not be skipped
    // here.
    std::vector<std::optional<double>> weights;
    for (const GearItem &item : accessories) {
        const std::optional<CatalogGear> entry = catalogs.catalogGearFor(item.brand, item.model);
        weights.push_back(accessoryOunces(item.weightOz, entry ? entry->weightG : std::nullopt));
    }
    // Without a text for the total there is no card. The card is remade when its title, breakdown
    // or lower bound reads differently.
    if (const std::optional<RigWeightText> rig = rigWeightText(catalog ? catalog->massWeightOz : std::nullopt, weights))
        part(join({QStringLiteral("rigWeight"), rig->title, rig->breakdown, rig->lowerBound.value_or(QString())}), [&] {
            auto *card = new QFrame;
            card->setObjectName(QStringLiteral("rigWeight"));
            card->setProperty("role", QStringLiteral("card"));
            auto *lines = new QVBoxLayout(card);
            lines->addWidget(titleLabel(rig->title, 1.05));
            lines->addWidget(mutedLabel(rig->breakdown));
            if (rig->lowerBound)
                lines->addWidget(mutedLabel(*rig->lowerBound));
            return card;
        });

    // What a tap does is read when it comes: the archer active then, this bow.
    const auto activeArcher = [this] { return _services.get<ArcherRepository>().active(); };
    // The text names only whether the button is there, not whose gear it adds. Switching from one
    // archer to another keeps the header, which stays right because the click asks for the active
    // archer.
    part(active ? QStringLiteral("accessoriesHeader\nadd") : QStringLiteral("accessoriesHeader"), [&] {
        QPushButton *add = nullptr;
        if (active) {
            add = textButton(QStringLiteral("+  Add"));
            connect(add, &QPushButton::clicked, this, [this, activeArcher] {
                if (const std::optional<ArcherProfile> owner = activeArcher())
                    showGearForm(this, _services, *owner, std::nullopt, _bowId);
            });
        }
        return new SectionHeader(QStringLiteral("Accessories on this bow"), add);
    });
    if (accessories.isEmpty()) {
        const QString none = QStringLiteral(
            "Sight, rest, release, front and rear stabilizers, quiver, peep -- pick them from the makers' catalogs.");
        part(QStringLiteral("note\n") + none, [none] { return new SectionNote(none); });
    }
    for (std::size_t i = 0; i < std::size_t(accessories.size()); ++i) {
        const GearItem item = accessories[qsizetype(i)];
        QStringList shown;
        if (!item.label().isEmpty())
            shown << item.label();
        // The item's own weight comes first. For example, a stored 5 oz is shown in ounces and
        // grams; a stored 0 falls back to the entry in `weights`, marked as an estimate; and if
        // that is empty too, the row says the weight is unknown.
        if (item.weightOz > 0)
            shown << fmt(item.weightOz, 1) + QStringLiteral(" oz / ") + fmt(item.weightOz * gramsPerOunce, 0) + QStringLiteral(" g");
        else if (weights[i])
            shown << QStringLiteral("~") + fmt(*weights[i], 1) + QStringLiteral(" oz (catalog estimate)");
        else
            shown << QStringLiteral("weight unknown");
        if (!item.notes.isEmpty())
            shown << item.notes;
        const QString subtitle = shown.join(QStringLiteral(" · "));
        // Kept for the item and brought up to date in place, so that it keeps the keys
        // (and the sheet it opened its opener) through a change of the item; what a
        // tap does is read when it comes.
        const QString key = item.id ? QStringLiteral("accessory\n") + QString::number(*item.id)
                                    : QStringLiteral("accessory\nnew\n") + item.label();
        // Category and icon are drawn once when the row is made, so they belong to the text and a
        // change of either makes a new row. The subtitle does not: if item 7 gets a new weight or
        // note, its text still starts with "accessory" and 7, the row stays, and only its label is
        // rewritten.
        out << _parts.take(
            key + QLatin1Char('\n') + item.category + QLatin1Char('\n') + item.icon.value_or(QString()),
            [&] { return accessoryRow(item, subtitle); },
            [subtitle](QWidget *row) { static_cast<CardRow *>(row)->subtitleLabel()->setText(subtitle); });
    }

    // Only the tapes made for this bow, each with the arrow speed in whole fps, the number of
    // marks and the unit of distance.
    std::vector<std::pair<QString, QString>> tapes;
    for (const SightTape &tape : _services.get<ProfileRepository>().tapes())
        if (tape.bowId == bow.id)
            tapes.emplace_back(tape.name, fmt(tape.arrowSpeedFps, 0) + QStringLiteral(" fps · ")
                                              + QString::number(tape.marks.size()) + QStringLiteral(" marks · ")
                                              + (tape.unit == DistanceUnit::yards ? QStringLiteral("yd") : QStringLiteral("m")));
    QStringList tapeTexts{QStringLiteral("tapes")};
    for (const auto &[name, subtitle] : tapes)
        tapeTexts << name + QLatin1Char('\t') + subtitle;
    part(join(tapeTexts), [&] {
        std::vector<QWidget *> rows;
        for (const auto &[name, subtitle] : tapes)
            rows.push_back(new CardRow(roundGlyph(QStringLiteral("⟷")), name, subtitle, nullptr, nullptr));
        // The count is taken before the note is added below; taken after it, an empty list would
        // read "1 saved".
        const QString count = rows.empty() ? QStringLiteral("None yet") : QString::number(rows.size()) + QStringLiteral(" saved");
        if (rows.empty())
            rows.push_back(new SectionNote(QStringLiteral(
                "No tapes yet -- open the Sight tape tool under Tools and generate one with this bow selected.")));
        return new CollapsibleSection(QStringLiteral("Saved tapes"), count, rows);
    });
    return out;
}

// Looks the item up among the gear of the whole store as it is now; empty when it has been
// deleted. The check for an unset id is needed because two empty optionals compare equal, so the
// search would otherwise return the first item that has no id.
std::optional<GearItem> BowDetailScreen::accessory(std::optional<qint64> id) const
{
    if (!id)
        return std::nullopt;
    for (const GearItem &item : _services.get<ArcherRepository>().gear())
        if (item.id == id)
            return item;
    return std::nullopt;
}

// Makes the row once; later builds change only its subtitle. `item` therefore serves the first
// drawing alone, and the handlers go through `now`, which finds the current state by id or nothing
// once the item is deleted.
QWidget *BowDetailScreen::accessoryRow(const GearItem &item, const QString &subtitle)
{
    const std::optional<qint64> id = item.id;
    // An item not stored yet (none is shown so) is shown as it was built.
    const auto now = [this, id, built = item]() -> std::optional<GearItem> {
        return id ? accessory(id) : std::optional<GearItem>(built);
    };
    const auto details = [this, now] {
        if (const std::optional<GearItem> shown = now())
            showGearItemDetailsPopup(this, *shown);
    };
    auto *remove = iconButton(stockIcon(QStringLiteral("delete"), &ColorScheme::error), QStringLiteral("Delete"));
    DestructiveControls::mark(remove);
    connect(remove, &QToolButton::clicked, this, [this, now] {
        const std::optional<GearItem> shown = now();
        if (!shown)
            return;
        const QString message = shown->category
                                + (shown->label().isEmpty() ? QString() : QStringLiteral(" · ") + shown->label())
                                + QStringLiteral(" will be removed.");
        // The answer comes later, after other changes may have happened, so only the id is carried
        // into it. An item without an id is not in the store and there is nothing to delete.
        confirmDelete(this, QStringLiteral("Delete this gear?"), message, [this, id = shown->id](bool confirmed) {
            if (confirmed && id)
                _services.get<ArcherRepository>().deleteGear(*id);
        });
    });
    auto *info = iconButton(stockIcon(QStringLiteral("info"), QPalette::PlaceholderText), QStringLiteral("Details"));
    connect(info, &QToolButton::clicked, this, details);
    auto *trailing = new QWidget;
    auto *buttons = new QHBoxLayout(trailing);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(remove);
    buttons->addWidget(info);
    // The icon and the info button share one handler, so both open the same details.
    auto *leading = new TappableLeadingIcon(details, new GearCategoryIcon(item.category, 24, item.icon), 40);
    leading->setToolTip(QStringLiteral("Details"));
    // A tap on the rest of the row opens the form for editing. It needs an active archer and an
    // item that still exists; if either is missing, nothing opens.
    return new CardRow(leading, item.category, subtitle, trailing, [this, now] {
        const std::optional<ArcherProfile> owner = _services.get<ArcherRepository>().active();
        if (const std::optional<GearItem> shown = now(); owner && shown)
            showGearForm(this, _services, *owner, *shown, _bowId);
    });
}

// Builds a strip of swatches for each colour of the bow. A pick only saves: the ring does not move
// by itself, but the changed colour alters the text this section is kept under, and the next
// rebuild makes the strips anew with the ring in its new place.
QWidget *BowDetailScreen::colorRows(const BowProfile &bow)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const qint64 bowId = _bowId;
    ServiceRegistry *services = &_services;
    // Each change starts from the bow as the store holds it at the tap, so quick
    // changes never undo each other.
    const auto save = [services, bowId](const std::function<BowProfile(const BowProfile &)> &change) {
        auto &profiles = services->get<ProfileRepository>();
        if (const std::optional<BowProfile> stored = profiles.bowById(bowId))
            profiles.saveBow(change(*stored));
    };
    using Setter = std::function<BowProfile(const BowProfile &, std::optional<qint64>)>;
    // Adds a label and its strip: "None", the palette, then the custom colour. `setter` returns a
    // copy of the bow with this one colour replaced, or removed when it is given none. This
    // function refers to locals and is only called below, while the click handlers take copies.
    const auto row = [&](const QString &label, std::optional<qint64> current, Setter setter) {
        column->addWidget(plainLabel(label));
        auto *strip = new QWidget;
        strip->setObjectName(label);
        auto *layout = new QHBoxLayout(strip);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        const auto pick = [save, setter](std::optional<qint64> color) {
            save([setter, color](const BowProfile &stored) { return setter(stored, color); });
        };
        auto *none = new ColorSwatch(std::nullopt, QStringLiteral("None"), !current);
        connect(none, &QToolButton::clicked, this, [pick] { pick(std::nullopt); });
        layout->addWidget(none);
        bool inPalette = false;
        for (const auto &[name, value] : stringColorPalette()) {
            const bool isCurrent = current && *current == value;
            inPalette = inPalette || isCurrent;
            // Colours are stored as 32-bit ARGB in a 64-bit integer. Opaque red, 0xFFFF0000, is
            // 4294901760, too large for a signed 32-bit number. The palette values and the
            // dialog's result use the same packing, so the comparison above is exact, alpha
            // included.
            auto *swatch = new ColorSwatch(QColor::fromRgba(QRgb(value)), name, isCurrent);
            const qint64 chosen = value;
            connect(swatch, &QToolButton::clicked, this, [pick, chosen] { pick(chosen); });
            layout->addWidget(swatch);
        }
        // Must follow the loop, which finds out whether the palette holds the current colour. No
        // colour puts the ring on "None", a palette colour on its own swatch, and a set colour
        // outside the palette on this one.
        auto *custom = new ColorSwatch(std::nullopt, QStringLiteral("Custom colour"), current && !inPalette);
        connect(custom, &QToolButton::clicked, this, [this, pick, current] {
            // Opens without waiting, over the window: a rebuild of this page while it is
            // open deletes the swatch, and the colour still goes to the bow.
            auto *dialog = new QColorDialog(current ? QColor::fromRgba(QRgb(*current)) : QColor(Qt::white), window());
            whenDialogFinishes(dialog, this, [dialog, pick](int result) {
                // Cancelling leaves the stored colour as it was; it does not count as choosing
                // "None".
                if (result == QDialog::Accepted && dialog->selectedColor().isValid())
                    pick(qint64(dialog->selectedColor().rgba()));
            });
            dialog->open();
        });
        layout->addWidget(custom);
        layout->addStretch();
        column->addWidget(strip);
    };
    // The list may be shorter than the two rows ask for. With one stored colour, index 1 gives no
    // value and the second row shows "None" as current.
    const auto stringAt = [&bow](int i) {
        return bow.stringColors.size() > i ? std::optional<qint64>(bow.stringColors[i]) : std::nullopt;
    };
    // The two string colours live in a list, so they need setters that replace one position; the
    // other colours are plain fields and share `field` below.
    row(QStringLiteral("String colour 1"), stringAt(0), [](const BowProfile &b, std::optional<qint64> c) {
        BowProfile out = b;
        out.stringColors = withStringColor(b.stringColors, 0, c);
        return out;
    });
    row(QStringLiteral("String colour 2 (two-tone)"), stringAt(1), [](const BowProfile &b, std::optional<qint64> c) {
        BowProfile out = b;
        out.stringColors = withStringColor(b.stringColors, 1, c);
        return out;
    });
    // Turns a pointer to a colour member into a setter for `row`. It changes a copy of the stored
    // bow, so the other fields are saved back as the store had them.
    const auto field = [](std::optional<qint64> BowProfile::*member) {
        return [member](const BowProfile &b, std::optional<qint64> c) {
            BowProfile out = b;
            out.*member = c;
            return out;
        };
    };
    row(QStringLiteral("Cable colour"), bow.cableColor, field(&BowProfile::cableColor));
    row(QStringLiteral("Centre serving"), bow.servingColor, field(&BowProfile::servingColor));
    row(QStringLiteral("Top serving"), bow.servingColorTop, field(&BowProfile::servingColorTop));
    row(QStringLiteral("Bottom serving"), bow.servingColorBottom, field(&BowProfile::servingColorBottom));
    return box;
}
