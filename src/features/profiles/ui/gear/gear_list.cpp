/*
 * Builds the gear page as one column of sections, read afresh from the stores on each rebuild:
 * what the active archer uses, loose accessories, bows, arrows, saved tapes and the catalog card.
 * A change signal from a store queues a rebuild, while a change to the selection rebuilds at once.
 * Bow rows, arrow rows and the catalog card go through _rows under a text key, so a row whose key
 * is unchanged can be taken over; the other parts are made anew and the previous ones retired.
 * Each section has its own list of selected ids, and a section is in selection mode exactly while
 * that list is not empty. Edits and deletions go to the repositories and never patch the rows
 * directly.
 */
#include "features/profiles/ui/gear/gear_list.h"

#include "data/archer_repository.h"
#include "data/catalog/catalog_store.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/gear/gear_thumbnails.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "support/sync_trigger.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sections.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/frame_pacer.h"
#include "widgets/gesture_row.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/kit/equipment_icons.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/list_parts.h"
#include "widgets/master_detail.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"
#include "widgets/run_button.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace listparts;

namespace {

// Rounds to the given number of decimals and keeps trailing zeros: 28 with one decimal gives
// "28.0", and 59.6 with none gives "60".
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// A row's content: leading view, title over subtitle, trailing views.
QWidget *rowContent(QWidget *leading, const QString &title, const QString &subtitle, const QList<QWidget *> &trailing,
                    int subtitleLines = 2)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(12);
    // The leading view may be null, and then the text starts at the left margin. The views passed
    // in have no parent yet; adding them to the layout hands them to the row.
    if (leading)
        row->addWidget(leading, 0, Qt::AlignVCenter);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    // Names and subtitles (which repeat names) end in an ellipsis past their lines.
    auto *titleLabel = nameText(title);
    titleLabel->setObjectName(QStringLiteral("title"));
    text->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *sub = nameText(subtitle, subtitleLines);
        setStyleRole(sub, "muted");
        // The subtitle is sized relative to the font its label already has, so it follows the
        // application font: 10 pt becomes 8.8 pt.
        QFont font = sub->font();
        font.setPointSizeF(font.pointSizeF() * 0.88);
        sub->setFont(font);
        // catalogs() finds the label by this name to change the status text in place.
        sub->setObjectName(QStringLiteral("subtitle"));
        text->addWidget(sub);
    }
    row->addLayout(text, 1);
    for (QWidget *view : trailing)
        row->addWidget(view, 0, Qt::AlignVCenter);
    return content;
}

QString unitWord(DistanceUnit unit)
{
    return unit == DistanceUnit::meters ? QStringLiteral("m") : QStringLiteral("yd");
}

// A row's stored version, for the text that names what it shows.
QString stampOf(const std::optional<QDateTime> &updatedAt)
{
    // Goes into the row keys so that an edit to a field the row doesn't show still gives a new
    // key. That matters because a row's handlers hold a copy of the profile from when it was made.
    // A profile without a stamp adds an empty part.
    return updatedAt ? QString::number(updatedAt->toMSecsSinceEpoch()) : QString();
}

// Packs the three states into a row key, for instance "010" for an inactive, unselected row while
// the section is in selection mode. The middle digit is needed because the row's buttons and what
// a tap does depend on the mode, even when the row itself isn't selected.
QString flagsOf(bool active, bool selecting, bool selected)
{
    return QStringLiteral("%1%2%3").arg(int(active)).arg(int(selecting)).arg(int(selected));
}

} // namespace

GearList::GearList(ServiceRegistry &services, QWidget *parent)
    : QWidget(parent), _services(services), _column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("GearList"));
    _column->setContentsMargins(0, 0, 0, 0);
    // Store signals go through _rebuildSoon instead of calling rebuild() directly, so the list
    // isn't rebuilt inside the store call that emitted the signal.
    const auto queue = [this] { _rebuildSoon.request(); };
    connect(&services.get<ArcherRepository>(), &Repository::changed, this, queue);
    connect(&services.get<ProfileRepository>(), &Repository::changed, this, queue);
    // The catalog store is optional, unlike the two repositories; without it the page still works
    // and catalogs() shows an empty status.
    if (auto *catalogs = services.find<CatalogStore>())
        connect(catalogs, &CatalogStore::changed, this, queue);
    // The first build runs directly, so the page has its content when the constructor returns.
    rebuild();
}

void GearList::rebuild()
{
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    std::vector<QWidget *> children;
    const auto append = [&children](std::vector<QWidget *> views) {
        children.insert(children.end(), views.begin(), views.end());
    };
    // Both sections need a stored archer: accessories() dereferences the id without checking it.
    // Bows, arrows and tapes are listed with or without an active archer.
    if (archer && archer->id) {
        append(inUse(*archer));
        append(accessories(*archer));
    }
    append(bows(archer));
    append(arrows(archer));
    append(tapes());
    append(catalogs());

    // The rows taken over stay where they are, with the keys when they hold them; the
    // parts made anew replace those of the last build.
    std::vector<QPointer<QWidget>> made;
    // Only what _rows doesn't hold is noted for retirement at the next build. This must be worked
    // out before the children are moved into the sections below. QPointer lets an entry turn null
    // if its widget is destroyed in the meantime.
    for (QWidget *child : children)
        if (!_rows.holds(child))
            made.emplace_back(child);
    // The sections widget is created on the first build and given new children afterwards, which
    // keeps it in place in the column.
    if (auto *sections = qobject_cast<AdaptiveSections *>(_sections.data())) {
        sections->setChildren(std::move(children));
    } else {
        auto *fresh = new AdaptiveSections(std::move(children), {}, this);
        fresh->setObjectName(QStringLiteral("gear-sections"));
        _column->addWidget(fresh);
        _sections = fresh;
    }
    // The exchange stores the new list in _made and loops over the previous one. Old parts are
    // retired only after the sections have received their new children, and those already
    // destroyed are skipped.
    for (const QPointer<QWidget> &gone : std::exchange(_made, std::move(made)))
        if (gone)
            retire(gone);
    // Must follow the last take() of this build, since only then is it settled which held rows are
    // still in use.
    _rows.sweep();
}

// Lists the ids that can be selected in a section, in the order the store returns them. Entries
// without an id are left out. For accessories the filter has to match the one in accessories(), or
// "Select all" would pick up items fitted to a bow that this section doesn't show.
QList<qint64> GearList::idsOf(Section section) const
{
    QList<qint64> ids;
    const auto &profiles = _services.get<ProfileRepository>();
    switch (section) {
    case Section::accessories: {
        const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
        if (archer && archer->id) {
            for (const GearItem &item : _services.get<ArcherRepository>().gearFor(*archer->id))
                if (!item.bowId && item.id)
                    ids.append(*item.id);
        }
        break;
    }
    case Section::bows:
        for (const BowProfile &bow : profiles.bows())
            if (bow.id)
                ids.append(*bow.id);
        break;
    case Section::arrows:
        for (const ArrowProfile &arrow : profiles.arrows())
            if (arrow.id)
                ids.append(*arrow.id);
        break;
    case Section::tapes:
        for (const SightTape &tape : profiles.tapes())
            if (tape.id)
                ids.append(*tape.id);
        break;
    }
    return ids;
}

// Removes the id if it is selected and adds it otherwise: with 4 and 7 selected, toggling 7 leaves
// 4. Toggling the last selected id empties the list, which also takes the section out of selection
// mode.
void GearList::toggle(Section section, qint64 id)
{
    QList<qint64> &set = _selection[index(section)];
    if (!set.removeOne(id))
        set.append(id);
    rebuild();
}

void GearList::clearSelection(Section section)
{
    _selection[index(section)].clear();
    rebuild();
}

// Steps the header button through its three states. With ids 3, 5 and 8, the first click selects
// 3, since selection mode can't exist with nothing selected; the next adds 5 and 8; the third
// clears the list. With a single id the second click already clears it.
void GearList::selectAction(Section section)
{
    QList<qint64> &set = _selection[index(section)];
    const QList<qint64> ids = idsOf(section);
    if (set.isEmpty()) {
        if (!ids.isEmpty())
            set.append(ids.first());
    } else if (std::all_of(ids.cbegin(), ids.cend(), [&set](qint64 id) { return set.contains(id); })) {
        set.clear();
    } else {
        for (qint64 id : ids)
            if (!set.contains(id))
                set.append(id);
    }
    rebuild();
}

// Asks before deleting the selected entries and returns the dialog. The title counts the selection
// as it is when the dialog opens, for example "Delete 1 bow?" or "Delete 3 bows?".
QDialog *GearList::batchDelete(Section section)
{
    const qsizetype n = _selection[index(section)].size();
    // Both word lists are read by index(section), so they must keep the order accessories, bows,
    // arrows, tapes.
    static const QStringList singular = {QStringLiteral("accessory"), QStringLiteral("bow"), QStringLiteral("arrow"),
                                         QStringLiteral("tape")};
    static const QStringList plural = {QStringLiteral("accessories"), QStringLiteral("bows"), QStringLiteral("arrows"),
                                       QStringLiteral("tapes")};
    const int i = int(index(section));
    const QString title = QStringLiteral("Delete %1 %2?").arg(n).arg(n == 1 ? singular[i] : plural[i]);
    return confirmDelete(this, title, QStringLiteral("This can't be undone."), [this, section](bool confirmed) {
        if (!confirmed)
            return;
        // The ids are copied first because the next line empties the list they come from. Clearing
        // and rebuilding before the deletions takes the section out of selection mode even if a
        // deletion throws.
        const QList<qint64> ids = _selection[index(section)];
        _selection[index(section)].clear();
        rebuild();
        auto &archers = _services.get<ArcherRepository>();
        auto &profiles = _services.get<ProfileRepository>();
        // One try block surrounds the whole loop, so the first failure ends the batch. Entries
        // deleted before it are not restored.
        try {
            for (qint64 id : ids) {
                switch (section) {
                case Section::accessories: archers.deleteGear(id); break;
                case Section::bows: profiles.deleteBow(id); break;
                case Section::arrows: profiles.deleteArrow(id); break;
                case Section::tapes: profiles.deleteTape(id); break;
                }
            }
        } catch (const std::exception &) {
            // The rest of the batch stays; the list shows what the stores hold.
        }
    });
}

// Builds a section's heading with at most one control at its right. While something is selected,
// the select button takes the place of the fallback. Otherwise the fallback stays, and only a
// section without one, such as accessories or tapes, offers "Select". Bows and arrows pass their
// add button, so there selection starts with a long press on a row.
QWidget *GearList::sectionHeader(const QString &title, Section section, const QList<qint64> &ids, QWidget *fallback)
{
    const QList<qint64> &set = _selection[index(section)];
    QWidget *trailing = fallback;
    if (!set.isEmpty() || (!fallback && !ids.isEmpty())) {
        // The fallback has no parent at this point, so nothing else would free it once the select
        // button replaces it.
        delete fallback;
        QString label = QStringLiteral("Select");
        if (!set.isEmpty()) {
            // The label names what selectAction() will do on the next click, so this test has to
            // stay the same as the one there.
            const bool all = std::all_of(ids.cbegin(), ids.cend(), [&set](qint64 id) { return set.contains(id); });
            label = all ? QStringLiteral("None") : QStringLiteral("Select all");
        }
        auto *button = textButton(label);
        if (set.isEmpty())
            button->setIcon(stockIcon(QStringLiteral("checklist")));
        button->setObjectName(QStringLiteral("select-action"));
        connect(button, &QPushButton::clicked, this, [this, section] { selectAction(section); });
        trailing = button;
    }
    auto *header = new SectionHeader(title, trailing);
    header->setObjectName(QStringLiteral("header-") + title);
    return header;
}

// Shown under a section's header while it is in selection mode. Cancel empties the selection, and
// Delete goes through the confirmation of batchDelete(). The count is fixed when the bar is built,
// which is enough because changing the selection rebuilds the page.
QWidget *GearList::selectionBar(Section section)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("selection-bar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(bodyText(QStringLiteral("%1 selected").arg(_selection[index(section)].size())));
    row->addStretch(1);
    auto *cancel = textButton(QStringLiteral("Cancel"), true);
    connect(cancel, &QPushButton::clicked, this, [this, section] { clearSelection(section); });
    row->addWidget(cancel);
    auto *remove = new QPushButton(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("batch-delete"));
    setButtonVariant(remove, "destructive");
    remove->setIcon(stockIcon(QStringLiteral("delete"), &ColorScheme::onError));
    remove->setIconSize(QSize(18, 18));
    remove->setEnabled(!_selection[index(section)].isEmpty());
    connect(remove, &QPushButton::clicked, this, [this, section] { batchDelete(section); });
    row->addWidget(remove);
    return bar;
}

QWidget *GearList::selectionCheck(Section section, qint64 id)
{
    auto *check = new QCheckBox;
    check->setChecked(_selection[index(section)].contains(id));
    // The clicked signal comes only from the user, whereas toggled would also fire for
    // setChecked(). The box shows the stored selection, and toggle() changes that and rebuilds.
    connect(check, &QCheckBox::clicked, this, [this, section, id] { toggle(section, id); });
    return check;
}

// Gives a row's trailing views: just the check box in selection mode, otherwise the bin followed
// by the row's own buttons. The own buttons come from a function, so they aren't created in
// selection mode, where no row would take ownership of them.
QList<QWidget *> GearList::rowControls(Section section, qint64 id, const std::function<void()> &askDelete,
                                       const std::function<QList<QWidget *>()> &own)
{
    if (!_selection[index(section)].isEmpty())
        return {selectionCheck(section, id)};
    auto *remove = iconButton(QStringLiteral("delete"), QStringLiteral("Delete"), &ColorScheme::error);
    DestructiveControls::mark(remove);
    connect(remove, &QToolButton::clicked, this, askDelete);
    return QList<QWidget *>{remove} + own();
}

// Wraps content in a row that can be selected. A long press toggles the row in either mode and is
// how selection starts from a row; a tap toggles in selection mode and opens the entry otherwise.
GestureRow *GearList::selectableRow(Section section, qint64 id, QWidget *content, const std::function<void()> &open)
{
    auto *row = new GestureRow(content);
    // The tap handler keeps this value from when the row was made. It stays right only because
    // entering or leaving the mode rebuilds the page, and because the keys of held rows include
    // the mode.
    const bool selecting = !_selection[index(section)].isEmpty();
    connect(row, &GestureRow::longPressed, this, [this, section, id] { toggle(section, id); });
    connect(row, &GestureRow::tapped, this, [this, section, id, selecting, open] {
        if (selecting)
            toggle(section, id);
        else
            open();
    });
    return row;
}

std::vector<QWidget *> GearList::inUse(const ArcherProfile &archer)
{
    const auto &profiles = _services.get<ProfileRepository>();
    QFrame *box = card(nullptr, 0, 0);
    box->setObjectName(QStringLiteral("in-use"));
    // The first pass makes the bow row and the second the arrow row. An active id whose bow or
    // arrow is no longer in the store reads as "None" in the muted color, just as if nothing were
    // chosen.
    for (const bool bow : {true, false}) {
        QString name = QStringLiteral("None");
        bool set = false;
        if (bow) {
            if (const std::optional<BowProfile> found = profiles.bowById(archer.activeBowId)) {
                name = found->displayName();
                set = true;
            }
        } else if (archer.activeArrowId) {
            // Arrows are looked up by going through the list, comparing ids; the check above keeps
            // an unset active id from matching an arrow that has no id.
            for (const ArrowProfile &arrow : profiles.arrows())
                if (arrow.id == archer.activeArrowId) {
                    name = arrow.displayName();
                    set = true;
                }
        }
        const SchemeRole tint = set ? &ColorScheme::primary : &ColorScheme::onSurfaceVariant;
        QWidget *icon = bow ? static_cast<QWidget *>(new BowIcon(24, tint)) : new ArrowIcon(24, tint);
        auto *unfold = new StockIconBox(QStringLiteral("compare_arrows"), 20, &ColorScheme::onSurfaceVariant);
        auto *row = new GestureRow(
            rowContent(icon, bow ? QStringLiteral("Active bow") : QStringLiteral("Active arrow"), name, {unfold}));
        row->setObjectName(bow ? QStringLiteral("active-bow") : QStringLiteral("active-arrow"));
        // There is nothing to delete here, so swiping is off. A tap opens the picker.
        row->setSwipeEnabled(false);
        row->setCursor(Qt::PointingHandCursor);
        connect(row, &GestureRow::tapped, this, [this, bow] { pickActive(bow); });
        cardLayout(box)->addWidget(row);
    }
    return {new SectionHeader(QStringLiteral("In use")), box};
}

std::vector<QWidget *> GearList::accessories(const ArcherProfile &archer)
{
    QList<GearItem> items = _services.get<ArcherRepository>().gearFor(*archer.id);
    // Accessories fitted to a bow are left out here; bows() counts them on the row of their bow.
    // If none remain, the section is dropped altogether, header included, instead of showing a
    // note as the other sections do.
    items.removeIf([](const GearItem &g) { return g.bowId.has_value(); });
    if (items.isEmpty())
        return {};
    const Section section = Section::accessories;
    const QList<qint64> &set = _selection[index(section)];
    const bool selecting = !set.isEmpty();
    std::vector<QWidget *> out;
    out.push_back(sectionHeader(QStringLiteral("Accessories not on a bow"), section, idsOf(section), nullptr));
    if (selecting)
        out.push_back(selectionBar(section));
    QFrame *box = card(nullptr, 0, 0);
    for (const GearItem &item : items) {
        const qint64 id = item.id.value_or(0);
        auto *icon = new TappableLeadingIcon([this, item] { showGearItemDetailsPopup(this, item); },
                                             new GearCategoryIcon(item.category, 24, item.icon));
        // Only the parts with text are joined, so an item with notes but no label gets no stray
        // separator.
        QStringList parts;
        for (const QString &part : {item.label(), item.notes})
            if (!part.isEmpty())
                parts << part;
        // The handlers capture the item by value because they run long after this loop variable is
        // gone. The dialog names the category, followed by the label if there is one.
        const auto askDelete = [this, item, id] {
            const QString label = item.label().isEmpty() ? QString() : QStringLiteral(" · ") + item.label();
            confirmDelete(this, QStringLiteral("Delete this gear?"),
                          item.category + label + QStringLiteral(" will be removed."), [this, id](bool yes) {
                              if (yes)
                                  _services.get<ArcherRepository>().deleteGear(id);
                          });
        };
        const QList<QWidget *> trailing = rowControls(section, id, askDelete, [this, item] {
            auto *details = iconButton(QStringLiteral("info"), QStringLiteral("Details"));
            connect(details, &QToolButton::clicked, this, [this, item] { showGearItemDetailsPopup(this, item); });
            return QList<QWidget *>{details};
        });
        GestureRow *row = selectableRow(section, id,
                                        rowContent(icon, item.category, parts.join(QStringLiteral(" · ")), trailing),
                                        [this, item, archer] { showGearForm(this, _services, archer, item); });
        row->setObjectName(QStringLiteral("gear-%1").arg(id));
        row->setSwipeEnabled(false);
        cardLayout(box)->addWidget(row);
    }
    out.push_back(box);
    return out;
}

// Lists the bows with a summary of each. Bows don't depend on the archer, who only decides which
// one is marked active and whose accessories are counted.
std::vector<QWidget *> GearList::bows(const std::optional<ArcherProfile> &archer)
{
    const auto &profiles = _services.get<ProfileRepository>();
    const QList<BowProfile> bows = profiles.bows();
    const QList<SightTape> tapes = profiles.tapes();
    QList<GearItem> gear;
    // Without a stored archer this stays empty, and the rows then show 0 accessories.
    if (archer && archer->id)
        gear = _services.get<ArcherRepository>().gearFor(*archer->id);
    const Section section = Section::bows;
    const QList<qint64> &set = _selection[index(section)];
    const bool selecting = !set.isEmpty();

    auto *add = textButton(QStringLiteral("+  Add"));
    add->setObjectName(QStringLiteral("add-bow"));
    connect(add, &QPushButton::clicked, this, [this] { openBowForm(this, _services, std::nullopt); });
    std::vector<QWidget *> out{sectionHeader(QStringLiteral("Bows"), section, idsOf(section), add)};
    if (selecting)
        out.push_back(selectionBar(section));
    if (bows.isEmpty()) {
        out.push_back(new SectionNote(
            QStringLiteral("Add a bow -- pick it from the catalog to get its dimensions, finishes and a 3D model.")));
        return out;
    }
    for (const BowProfile &bow : bows) {
        const qint64 id = bow.id.value_or(0);
        const bool active = archer && archer->activeBowId == bow.id;
        const std::optional<QImage> photo = bow.photo ? ThumbnailCache::shared().thumbnail(*bow.photo) : std::nullopt;
        const auto fitted = std::count_if(gear.cbegin(), gear.cend(), [&](const GearItem &g) { return g.bowId == bow.id; });
        const auto tapeCount = std::count_if(tapes.cbegin(), tapes.cend(), [&](const SightTape &t) { return t.bowId == id; });
        // Speed and finish appear only when known, while the counts are always there: "60 lb ·
        // 28.5 in draw · 280 fps · 4 accessories · 1 tapes" is a bow without a finish.
        QString subtitle = fixed(bow.drawWeightLbs, 0) + QStringLiteral(" lb · ") + fixed(bow.drawLengthIn, 1)
                           + QStringLiteral(" in draw");
        if (bow.arrowSpeedFps > 0)
            subtitle += QStringLiteral(" · ") + fixed(bow.arrowSpeedFps, 0) + QStringLiteral(" fps");
        if (bow.finish)
            subtitle += QStringLiteral(" · ") + *bow.finish;
        subtitle += QStringLiteral(" · %1 accessories · %2 tapes").arg(fitted).arg(tapeCount);

        // The key must contain everything that affects how the row looks or acts; something left
        // out would let an outdated row be taken over. The id keeps two bows with the same name
        // and figures apart. The photo counts only as present or not, so a row made without a
        // thumbnail is replaced once there is one.
        const QString shows = QStringList{QStringLiteral("bow"), QString::number(id), stampOf(bow.updatedAt),
                                          bow.displayName(), subtitle, flagsOf(active, selecting, set.contains(id)),
                                          photo ? QStringLiteral("photo") : QString()}
                                  .join(QLatin1Char('\n'));
        // This lambda captures by reference and is meant to run during take(). The handlers made
        // inside it live as long as the row, so they copy the bow and its id instead.
        out.push_back(_rows.take(shows, [&] {
            auto *thumb = new GearThumb(GearThumb::Kind::bow, active, photo);
            // Shared by the bin and the swipe, so both ask the same question. The bow is deleted
            // only after a yes.
            const auto askDelete = [this, bow, id] {
                confirmDelete(this, QStringLiteral("Delete this bow?"),
                              bow.displayName()
                                  + QStringLiteral(" and everything saved for it will be removed: its sight tapes, sight "
                                                   "marks, speed readings, reminders and tuning history. Your accessories "
                                                   "stay, unassigned."),
                              [this, id](bool yes) {
                                  if (yes)
                                      _services.get<ProfileRepository>().deleteBow(id);
                              });
            };
            const QList<QWidget *> trailing = rowControls(section, id, askDelete, [this, bow] {
                auto *details = iconButton(QStringLiteral("info"), QStringLiteral("Details"));
                connect(details, &QToolButton::clicked, this, [this, bow] { openBowPage(this, _services, bow); });
                return QList<QWidget *>{details};
            });
            GestureRow *row = selectableRow(section, id, rowContent(thumb, bow.displayName(), subtitle, trailing),
                                            [this, bow] { openBowPage(this, _services, bow); });
            setStyleRole(row, "card");
            row->setObjectName(QStringLiteral("bow-%1").arg(id));
            // A swipe asks to delete this one bow, so it is turned off in selection mode, where
            // deletion goes through the selection bar.
            row->setSwipeEnabled(!selecting);
            connect(row, &GestureRow::swiped, this, askDelete);
            return static_cast<QWidget *>(row);
        }));
    }
    return out;
}

// Works like bows(): the same keys, selection and add button. The archer is needed only to mark
// the active arrow.
std::vector<QWidget *> GearList::arrows(const std::optional<ArcherProfile> &archer)
{
    const QList<ArrowProfile> arrows = _services.get<ProfileRepository>().arrows();
    const Section section = Section::arrows;
    const QList<qint64> &set = _selection[index(section)];
    const bool selecting = !set.isEmpty();

    auto *add = textButton(QStringLiteral("+  Add"));
    add->setObjectName(QStringLiteral("add-arrow"));
    connect(add, &QPushButton::clicked, this, [this] { showArrowForm(this, _services, std::nullopt); });
    std::vector<QWidget *> out{sectionHeader(QStringLiteral("Arrows"), section, idsOf(section), add)};
    if (selecting)
        out.push_back(selectionBar(section));
    if (arrows.isEmpty()) {
        out.push_back(new SectionNote(
            QStringLiteral("Arrow weight and diameter are what the sight tape uses to work out how your arrow flies. "
                           "Pick a shaft and components from the catalogs to build the weight up.")));
        return out;
    }
    for (const ArrowProfile &arrow : arrows) {
        const qint64 id = arrow.id.value_or(0);
        const bool active = archer && archer->activeArrowId == arrow.id;
        // The diameter keeps three decimals because shafts differ by thousandths of an inch: "412
        // gr total · 0.246 in diameter · 29.0 in long".
        const QString subtitle = fixed(arrow.totalWeightGrains, 0) + QStringLiteral(" gr total · ")
                                 + fixed(arrow.diameterIn, 3) + QStringLiteral(" in diameter · ")
                                 + fixed(arrow.lengthIn, 1) + QStringLiteral(" in long");
        // Besides the visible text, the key carries the stored stamp, since a tap hands the copied
        // arrow to the form; an outdated copy would open the form with old values.
        const QString shows = QStringList{QStringLiteral("arrow"), QString::number(id), stampOf(arrow.updatedAt),
                                          arrow.displayName(), subtitle, flagsOf(active, selecting, set.contains(id))}
                                  .join(QLatin1Char('\n'));
        out.push_back(_rows.take(shows, [&] {
            // The icon has its own tap action, the details popup, whereas a tap elsewhere on the
            // row opens the form.
            auto *thumb = new TappableLeadingIcon([this, arrow] { showArrowDetailsPopup(this, arrow); },
                                                  new GearThumb(GearThumb::Kind::arrow, active, std::nullopt));
            const auto askDelete = [this, arrow, id] {
                confirmDelete(this, QStringLiteral("Delete this arrow?"),
                              arrow.displayName()
                                  + QStringLiteral(" will be removed. Sight tapes made with it keep their marks."),
                              [this, id](bool yes) {
                                  if (yes)
                                      _services.get<ProfileRepository>().deleteArrow(id);
                              });
            };
            const QList<QWidget *> trailing = rowControls(section, id, askDelete, [this, arrow] {
                auto *build = iconButton(QStringLiteral("build"), QStringLiteral("Arrow builder: weight, balance and point weight"));
                build->setObjectName(QStringLiteral("arrow-builder"));
                connect(build, &QToolButton::clicked, this, [this, arrow] {
                    openDetail(this, PageBuilders::of(_services).makeArrowBuild(arrow));
                });
                auto *details = iconButton(QStringLiteral("info"), QStringLiteral("Details"));
                connect(details, &QToolButton::clicked, this, [this, arrow] { showArrowDetailsPopup(this, arrow); });
                return QList<QWidget *>{build, details};
            });
            GestureRow *row = selectableRow(section, id, rowContent(thumb, arrow.displayName(), subtitle, trailing),
                                            [this, arrow] { showArrowForm(this, _services, arrow); });
            setStyleRole(row, "card");
            row->setObjectName(QStringLiteral("arrow-%1").arg(id));
            row->setSwipeEnabled(!selecting);
            connect(row, &GestureRow::swiped, this, askDelete);
            return static_cast<QWidget *>(row);
        }));
    }
    return out;
}

// Lists the saved tapes of every bow. The rows aren't kept in _rows, so they are made anew on each
// rebuild and need no key. No add button is passed to the header, which leaves room for "Select".
std::vector<QWidget *> GearList::tapes()
{
    const auto &profiles = _services.get<ProfileRepository>();
    const QList<SightTape> tapes = profiles.tapes();
    const Section section = Section::tapes;
    const QList<qint64> &set = _selection[index(section)];
    const bool selecting = !set.isEmpty();
    std::vector<QWidget *> out{sectionHeader(QStringLiteral("Saved tapes"), section, idsOf(section), nullptr)};
    if (selecting)
        out.push_back(selectionBar(section));
    if (tapes.isEmpty()) {
        out.push_back(new SectionNote(QStringLiteral("Generated tapes you save (Tools › Sight tape) show up here.")));
        return out;
    }
    for (const SightTape &tape : tapes) {
        const qint64 id = tape.id.value_or(0);
        // A tape whose bow can't be found is still listed, with the plain word "Bow" in place of
        // the name.
        const std::optional<BowProfile> bow = profiles.bowById(tape.bowId);
        QString subtitle = (bow ? bow->name : QStringLiteral("Bow")) + QStringLiteral(" · ")
                           + fixed(tape.arrowSpeedFps, 0) + QStringLiteral(" fps");
        // A tape without marks has no range to show.
        if (!tape.marks.isEmpty())
            subtitle += QStringLiteral(" · ") + fixed(tape.marks.first().distance, 0) + QStringLiteral("–")
                        + fixed(tape.marks.last().distance, 0) + QLatin1Char(' ') + unitWord(tape.unit);
        // A tape's bin deletes it at once, without asking.
        QList<QWidget *> trailing;
        // rowControls() isn't used here because its bin is tied to a delete question; the check
        // box in selection mode is the same.
        if (selecting) {
            trailing << selectionCheck(section, id);
        } else {
            auto *remove = iconButton(QStringLiteral("delete"), QString(), &ColorScheme::error);
            remove->setObjectName(QStringLiteral("tape-bin"));
            connect(remove, &QToolButton::clicked, this,
                    [this, id] { _services.get<ProfileRepository>().deleteTape(id); });
            trailing << remove;
        }
        GestureRow *row =
            selectableRow(section, id,
                          rowContent(new StockIconBox(QStringLiteral("straighten"), 24), tape.name, subtitle, trailing),
                          [this, tape] { showTape(tape); });
        setStyleRole(row, "card");
        row->setObjectName(QStringLiteral("tape-%1").arg(id));
        row->setSwipeEnabled(false);
        out.push_back(row);
    }
    return out;
}

// Shows the state of the manufacturer catalogs and a button to refresh them. The card has a
// constant key, so one card serves across rebuilds and the update function brings it up to date;
// the heading and the note below it are made anew.
std::vector<QWidget *> GearList::catalogs()
{
    const CatalogStore *store = _services.find<CatalogStore>();
    const QString status = store ? store->status() : QString();
    const bool refreshing = store && store->refreshing();
    // The card is made once and brought up to date in place, so that its button keeps
    // the keys through a refresh.
    const auto update = [status, refreshing](QWidget *box) {
        if (auto *subtitle = box->findChild<QLabel *>(QStringLiteral("subtitle")))
            subtitle->setText(status);
        // The result isn't checked for null, so the button must keep this name for as long as the
        // card exists.
        box->findChild<RunButton *>(QStringLiteral("catalog-refresh"))->setRunning(refreshing);
    };
    QWidget *box = _rows.take(
        QStringLiteral("catalogs"),
        [&] {
            auto *refresh = new RunButton(QString(), QStringLiteral("Check for updates"), FrameTime::of(_services).timers);
            refresh->setObjectName(QStringLiteral("catalog-refresh"));
            refresh->setIdleIcon(stockIcon(QStringLiteral("sync")), 22);
            refresh->setFixedSize(36, 36);
            // The store is looked up when the button is pressed, as the card outlives the build
            // that made it. Without a store, pressing it starts no refresh.
            connect(refresh, &RunButton::run, this, [this] {
                if (CatalogStore *catalogs = _services.find<CatalogStore>())
                    catalogs->refresh();
            });
            QFrame *frame = card(nullptr, 0, 0);
            frame->setObjectName(QStringLiteral("catalog-card"));
            cardLayout(frame)->addWidget(rowContent(new StockIconBox(QStringLiteral("sync"), 24),
                                                    QStringLiteral("Manufacturer catalogs"), status, {refresh}));
            // A new card goes through the same update, so its button shows a refresh that was
            // already running when the page was built.
            update(frame);
            return frame;
        },
        update);
    return {new SectionHeader(QStringLiteral("Catalog data")), box,
            smallMuted(QStringLiteral("Manufacturer data is re-checked weekly against the published catalog; the "
                                      "built-in copy is used when offline."))};
}

// Opens a sheet for choosing the active bow or arrow and returns it, or null when there is no
// active archer. The options are copied before it opens, so changes in the store don't alter an
// open sheet.
AdaptiveSheet *GearList::pickActive(bool bow)
{
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    if (!archer)
        return nullptr;
    const auto &profiles = _services.get<ProfileRepository>();
    QList<QPair<qint64, QString>> options;
    if (bow) {
        for (const BowProfile &b : profiles.bows())
            options.append({b.id.value_or(0), b.displayName()});
    } else {
        for (const ArrowProfile &a : profiles.arrows())
            options.append({a.id.value_or(0), a.displayName()});
    }
    AdaptiveSheetOptions sheetOptions;
    sheetOptions.showDragHandle = true;
    // Fixed when the sheet opens: the choice goes to this archer even if another becomes active
    // before the sheet closes.
    const qint64 who = archer->id.value_or(0);
    return openAdaptiveSheet(
        [options, bow](AdaptiveSheet &sheet) {
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(8, 8, 8, 16);
            const auto addRow = [&](const QString &label, qint64 value) {
                auto *row = new QPushButton(label);
                setButtonVariant(row, "option");
                QObject::connect(row, &QPushButton::clicked, &sheet, [&sheet, value] { sheet.closeWith(value); });
                column->addWidget(row);
            };
            // "None" closes the sheet with -1, which applyActive() reads as clearing the choice.
            // It comes first and is offered even when there is nothing else to choose.
            addRow(QStringLiteral("None"), -1);
            for (const auto &[id, name] : options)
                addRow(name, id);
            if (options.isEmpty()) {
                column->addWidget(smallMuted(
                    bow ? QStringLiteral("No bows yet. Close this and tap Add under \"Bows\" on this page.")
                        : QStringLiteral("No arrows yet. Close this and tap Add under \"Arrows\" on this page.")));
            }
            return content;
        },
        this,
        [this, who, bow](const std::optional<QVariant> &value) {
            // No value means the sheet was closed without a choice, and the active gear stays as
            // it was. That differs from choosing "None", which does arrive as a value.
            if (value)
                applyActive(who, bow, value->toLongLong());
        },
        sheetOptions);
}

// Stores the choice made in the picker. A change record is filled with a single entry: a clear
// flag for -1, otherwise the id, for the bow or for the arrow.
void GearList::applyActive(qint64 archerId, bool bow, qint64 chosen)
{
    ArcherProfileChanges changes;
    if (bow) {
        if (chosen == -1)
            changes.clearActiveBow = true;
        else
            changes.activeBowId = chosen;
    } else if (chosen == -1) {
        changes.clearActiveArrow = true;
    } else {
        changes.activeArrowId = chosen;
    }
    // Only the choice goes to the archer as stored now: what was pulled while the
    // picker was open stays.
    try {
        _services.get<ArcherRepository>().change(archerId, changes);
    } catch (const std::exception &error) {
        // A failed save is logged and reported to the user, and the return keeps it from asking
        // for a sync.
        ErrorLog::record(QStringLiteral("Active gear"), error);
        showMessageBar(this, QStringLiteral("Couldn't save. Try again."));
        return;
    }
    // A sync is requested only while the page can be seen; the choice itself is already stored by
    // then.
    if (isVisible())
        requestSyncNow(_services);
}

// Opens a read-only sheet with a tape's marks. It works on a copy of the tape, so it doesn't
// depend on the row or on the store once open, and the result of closing it is ignored.
AdaptiveSheet *GearList::showTape(const SightTape &tape)
{
    AdaptiveSheetOptions options;
    options.showDragHandle = true;
    options.isScrollControlled = true;
    return openAdaptiveSheet(
        [tape](AdaptiveSheet &sheet) {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("tape-sheet"));
            // Opens at 60 % of the room the window gives.
            const QWidget *window = sheet.parentWidget() ? sheet.parentWidget()->window() : nullptr;
            // In a window 800 high this gives 480 - 48 = 432. Without a parent window no minimum
            // is set, and the content takes its natural height.
            if (window)
                content->setMinimumHeight(int(window->height() * 0.6) - 48);
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(16, 8, 16, 16);
            column->addWidget(heading(tape.name));
            column->addWidget(smallMuted(fixed(tape.arrowSpeedFps, 0) + QStringLiteral(" fps · drag ")
                                         + fixed(tape.dragCoefficient, 2) + QStringLiteral(" · air density ")
                                         + fixed(tape.densityAltitudeFt, 0) + QStringLiteral(" ft")));
            auto *list = new QWidget;
            auto *rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(2);
            for (const SightMark &mark : tape.marks) {
                auto *row = new QHBoxLayout;
                auto *distance = bodyText(fixed(mark.distance, 0) + QLatin1Char(' ') + unitWord(tape.unit));
                // One width for the distances makes the mark values line up in a column, although
                // each row has a layout of its own.
                distance->setFixedWidth(64);
                row->addWidget(distance);
                row->addWidget(bodyText(fixed(mark.mark, 3) + QStringLiteral(" in")), 1);
                rows->addLayout(row);
            }
            // Takes up the spare height, so a tape with few marks keeps its rows together at the
            // top instead of spreading them out.
            rows->addStretch(1);
            auto *scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            // Lets the list follow the width of the scroll area; the title and conditions above
            // stay put while the marks scroll.
            scroll->setWidgetResizable(true);
            scroll->setWidget(list);
            column->addWidget(scroll, 1);
            return content;
        },
        this, [](const std::optional<QVariant> &) {}, options);
}
