/*
 * Shows the Profile page: a list of account, archers, gear, clubs, partners, settings and support,
 * with the gear screen as its detail. A change in one of the stores or links it listens to asks
 * for a rebuild, in which sections() works out the list again from their present state. Most parts
 * are kept in _parts under a text of what they show, so an unchanged text gives back the same
 * widget and a changed one makes a new widget. rebuild() then carries open sections and keyboard
 * focus over to the new widgets. Archer callbacks hold an id and read the archer when clicked,
 * since a widget can outlast the data it was made from.
 */
#include "features/profiles/ui/profiles_screen.h"

#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/catalog/catalog_store.h"
#include "data/profile_repository.h"
#include "features/clubs/ui/club_details_sheet.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/profile_rules.h"
#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/data_section.h"
#include "features/profiles/ui/gear/gear_screen.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/support/ui/feedback_screen.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/picture_fit.h"
#include "widgets/archer_avatar.h"
#include "widgets/brand_app_bar.h"
#include "widgets/brand/brand_marks.h"
#include "settings/theme_settings.h"
#include "theme/app_theme.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"
#include "support/service_registry.h"
#include "widgets/adaptive_sections.h"
#include "widgets/expandable_section.h"
#include "widgets/form_controls.h"
#include "widgets/keyboard/focus_memory.h"
#include "widgets/kept_widgets.h"
#include "widgets/master_detail.h"

#include <QStyle>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace profiles;

namespace {

// The tooltip doubles as the accessible name, because the glyph alone would tell a screen reader
// little.
QToolButton *iconButton(const QString &glyph, const QString &tooltip, QWidget *parent = nullptr)
{
    auto *button = new QToolButton(parent);
    button->setText(glyph);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The accessible name leaves the glyph out, so "+  Add" is announced as "Add".
QPushButton *headerButton(const QString &text, const QString &glyph)
{
    auto *button = textButton(glyph + QStringLiteral("  ") + text);
    button->setAccessibleName(text);
    return button;
}

// A partner's round picture: the photo when its file exists, else the initial.
class PartnerAvatar : public QWidget
{
public:
    PartnerAvatar(const RosterFriend &partner, QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(44, 44);
        // Read once, when the avatar is made; a new photo shows when the partner's row is made
        // anew. A file that exists but can't be decoded gives a null image, and paintEvent() then
        // falls back to the initial.
        if (partner.photo && QFile::exists(*partner.photo))
            _photo = QImage(*partner.photo);
        const QString name = partner.name.trimmed();
        // A name of nothing but spaces is empty after trimming and gives "?"; " anna" gives "A".
        initial = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
    }
    QString initial;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        if (!_photo.isNull()) {
            // The clip has to be set before the image is drawn, as the image covers the whole
            // square and the clip is what makes it round.
            painter.setClipPath(circle);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Cover the circle, cropping the longer side.
            painter.drawImage(coverRect(QSizeF(_photo.size()), QRectF(rect())), _photo);
            return;
        }
        painter.fillPath(circle, QColor::fromRgba(AppTheme::secondaryColor));
        painter.setPen(Qt::black);
        QFont font = painter.font();
        font.setPixelSize(18);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, initial);
    }

private:
    QImage _photo;
};

} // namespace

ProfilesScreen::ProfilesScreen(ServiceRegistry &services, QWidget *parent)
    : QWidget(parent), _services(services), _holder(new QWidget), _holderLayout(new QVBoxLayout(_holder))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _holderLayout->setContentsMargins(0, 0, 0, 0);
    _holderLayout->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Profile");
    bar.icon = QStringLiteral("accessibility_new");
    _holderLayout->addWidget(new BrandAppBar(std::move(bar)));
    // The detail is given as a function and not as a widget, so MasterDetail can make a gear
    // screen when it wants one.
    auto *detail = new MasterDetail(
        _holder, [&services] { return new GearScreen(services); }, this, 1000, 400);
    column->addWidget(detail);

    // The listeners below share this one request instead of calling rebuild() themselves, so no
    // list is torn down inside the signal of a store that one of its own buttons has just changed.
    const auto queue = [this] { _rebuild.request(); };
    connect(&services.get<ArcherRepository>(), &Repository::changed, this, queue);
    connect(&services.get<ProfileRepository>(), &Repository::changed, this, queue);
    // A new theme builds every part anew.
    if (auto *theme = services.find<ThemeSettings>())
        connect(theme, &ThemeSettings::changed, this, [this] {
            // Has to come before the rebuild: the keys of most parts say nothing of the theme, so
            // take() would otherwise hand back widgets made under the old one.
            _parts.forget();
            _rebuild.request();
        });
    if (auto *catalogs = services.find<CatalogStore>())
        connect(catalogs, &CatalogStore::changed, this, queue);
    if (auto *account = services.find<AccountLink>())
        connect(account, &AccountLink::changed, this, queue);
    if (auto *sync = services.find<SyncLink>())
        connect(sync, &SyncLink::changed, this, queue);
    if (auto *events = services.find<EventsLink>())
        connect(events, &EventsLink::changed, this, queue);
    if (auto *clubs = services.find<ClubsLink>())
        connect(clubs, &ClubsLink::changed, this, queue);
    // The first build is made directly, so the page has its content when the constructor returns.
    // The services fetched with find() may be absent; the page then does without their signals.
    rebuild();
}

namespace {

// The open sections of `list`, by object name.
QStringList openSections(const QWidget *list)
{
    // Searches at any depth. A section without an object name is left out, as there would be
    // nothing to match it by in the next build, so a new section needs a stable name of its own to
    // stay open.
    QStringList open;
    for (const ExpandableSection *section : list->findChildren<ExpandableSection *>())
        if (section->isExpanded() && !section->objectName().isEmpty())
            open << section->objectName();
    return open;
}

} // namespace

QWidget *ProfilesScreen::list() const
{
    return _list;
}

// The order matters: open sections are noted first, then the new parts are made, then focus is
// recorded, and after that the list changes its children. Once setChildren() has run, the replaced
// widgets can no longer be asked for their state.
void ProfilesScreen::rebuild()
{
    // A rebuild (a sync or a fetch under way or done) leaves the page where it
    // was: the parts that show what they showed stay as they are, with the keys when
    // they hold them; a section made anew opens as its old one was.
    const QStringList open = _list ? openSections(_list) : QStringList();
    // The vector mixes parts kept from the last build, which still have a parent, with new ones,
    // which have none until the list takes them.
    std::vector<QWidget *> children = sections();
    // The missing parent is what marks a section as new. A kept one is passed over, since it still
    // has the state the user left it in.
    for (QWidget *child : children)
        if (auto *section = qobject_cast<ExpandableSection *>(child);
            section && !section->parentWidget() && open.contains(section->objectName()))
            section->setExpanded(true); // made in this build

    // The keys on a part that goes go to the same control of the part made in its
    // place, once it shows.
    QWidget *focus = QApplication::focusWidget();
    // Focus on the part itself counts as well as focus inside it; isAncestorOf() is false for the
    // widget itself. Both uses need `focus` to be non-null, which the condition below tests first.
    const auto holds = [focus](const QWidget *part) { return part == focus || part->isAncestorOf(focus); };
    const bool keysOnAPartThatGoes = _list && focus && _list->isAncestorOf(focus)
                                     && std::none_of(children.begin(), children.end(), holds);
    // Empty when focus is outside the list or on a part that stays. Nothing is restored then, and
    // the keys are left where they are.
    const FocusMemory listKeys = keysOnAPartThatGoes ? FocusMemory::take(_list) : FocusMemory();

    if (_list) {
        // Moves the vector out, so `children` must not be read after this.
        _list->setChildren(std::move(children));
    } else {
        AdaptiveSectionsOptions options;
        options.padding = QMargins(16, 0, 16, 32);
        options.breakpoint = 900;
        _list = new AdaptiveSections(std::move(children), options);
        _holderLayout->addWidget(_list, 1);
    }
    _parts.sweep();
    // The list is the timer's context object, so the call is dropped if the list goes first and
    // the plain pointer it captures stays valid.
    if (!listKeys.isEmpty())
        // Once the new parts show (on the next turn of the loop).
        QTimer::singleShot(0, _list, [list = _list.data(), listKeys] {
            // If focus has meanwhile gone to another window, such as a dialog just opened, it is
            // left there. With no focus at all, or focus in this window, the remembered control
            // gets it back.
            if (const QWidget *focus = QApplication::focusWidget(); !focus || focus->window() == list->window())
                listKeys.restore(list);
        });
}

// Gives a copy of the archer as stored now, or nothing once it has been deleted. An archer not yet
// saved is never found, as an empty id equals no number.
std::optional<ArcherProfile> ProfilesScreen::archerById(qint64 id) const
{
    for (const ArcherProfile &archer : _services.get<ArcherRepository>().archers())
        if (archer.id == id)
            return archer;
    return std::nullopt;
}

// An archer's tile: made once for the archer and brought up to date in place, so
// that it keeps the keys across a change; what a click does is read when it comes.
QWidget *ProfilesScreen::archerTile(const ArcherProfile &archer, bool isActive)
{
    // The 0 stands for an archer without an id. archerById() doesn't match such an archer, so
    // clicks on its tile look up 0 and normally do nothing.
    const qint64 id = archer.id.value_or(0);
    // Must bring every visible part of the tile up to date, since a kept tile isn't made again
    // when the name, details or active state change. It captures copies, so it doesn't depend on
    // the caller's archer.
    const auto update = [archer, isActive](QWidget *widget) {
        auto *tile = static_cast<CardRow *>(widget);
        QStringList details;
        if (!archer.style.isEmpty())
            details << archer.style;
        if (!archer.location.isEmpty())
            details << archer.location;
        // Missing details are skipped, separator included: a style "Recurve", no location and age
        // 34 give "Recurve · age 34". With none at all the subtitle is hidden and takes no space.
        if (const std::optional<int> age = archer.birthDate ? archer.age() : std::nullopt)
            details << QStringLiteral("age ") + QString::number(*age);
        tile->titleLabel()->setText(archer.name);
        tile->subtitleLabel()->setText(details.join(QStringLiteral(" · ")));
        tile->subtitleLabel()->setVisible(!details.isEmpty());
        tile->setAccessibleName(archer.name);
        if (auto *edit = tile->findChild<QToolButton *>(QStringLiteral("editArcher")))
            edit->setToolTip(QStringLiteral("Edit ") + archer.name);
        auto *row = static_cast<QHBoxLayout *>(tile->layout());
        // The avatar is replaced, not updated, as its picture and size are set when it is made. On
        // a new tile there is none yet, and deleting a null pointer does nothing. Index 0 puts the
        // new one back in front of the texts.
        delete tile->findChild<ArcherAvatar *>(QStringLiteral("archerAvatar"));
        auto *avatar = new ArcherAvatar(archer.avatar, archer.name, isActive ? 28 : 22);
        avatar->setObjectName(QStringLiteral("archerAvatar"));
        row->insertWidget(0, avatar, 0, Qt::AlignVCenter);
        // The active card is filled in the selection colour (the theme's active
        // card), not outlined: a highlight outline would read as the focus ring.
        if (tile->property("active").toBool() != isActive || !tile->property("active").isValid()) {
            // A new tile has no such property, and toBool() reads that as false; the isValid()
            // test makes sure an inactive one gets it as well. The style doesn't look at a dynamic
            // property again by itself, hence unpolish() and polish().
            tile->setProperty("active", isActive);
            tile->style()->unpolish(tile);
            tile->style()->polish(tile);
        }
        auto *mark = tile->findChild<QLabel *>(QStringLiteral("archerMark"));
        mark->setText(isActive ? QStringLiteral("Shooting as") : QStringLiteral("Tap to switch"));
        mark->setProperty("role", isActive ? QString() : QStringLiteral("muted"));
        // Starts from the tile's font and sets bold either way, so a mark that was bold goes back
        // to normal when another archer becomes active.
        QFont font = tile->font();
        font.setBold(isActive);
        mark->setFont(font);
        mark->setStyleSheet(isActive ? QStringLiteral("color: palette(highlight);") : QString());
    };
    // The name is not in the key of a saved archer, so renaming archer 7 keeps the tile
    // "archer\n7" and its focus. An unsaved one has just its name to go by; the extra "new" keeps
    // that apart from an id, even for a name such as "7".
    const QString key = archer.id ? QStringLiteral("archer\n") + QString::number(id)
                                  : QStringLiteral("archer\nnew\n") + archer.name;
    return _parts.take(
        key,
        [&] {
            auto *edit = new QToolButton;
            edit->setObjectName(QStringLiteral("editArcher"));
            edit->setText(QStringLiteral("✎"));
            edit->setAutoRaise(true);
            // Opens the form for this archer without making it the active one, unlike a click on
            // the tile.
            connect(edit, &QToolButton::clicked, this, [this, id] {
                if (const std::optional<ArcherProfile> now = archerById(id))
                    showArcherForm(this, _services, *now);
            });
            // The active archer's tile opens the form and another's switches to that archer. Which
            // it is gets decided at the click, because the tile is kept while the active archer
            // changes.
            auto *tile = new CardRow(nullptr, archer.name, QString(), edit, [this, id] {
                const std::optional<ArcherProfile> now = archerById(id);
                const std::optional<ArcherProfile> active = _services.get<ArcherRepository>().active();
                if (now && active && active->id == id)
                    showArcherForm(this, _services, *now);
                else if (now)
                    _services.get<ArcherRepository>().setActive(id);
            });
            tile->setObjectName(QStringLiteral("archerTile"));
            tile->setProperty("archerId", id);
            auto *mark = new QLabel;
            mark->setObjectName(QStringLiteral("archerMark"));
            // Has to come before update(): the text column is item 0 just until update() puts the
            // avatar in front of it, and update() uses the mark without checking that it exists.
            static_cast<QVBoxLayout *>(tile->layout()->itemAt(0)->layout())->addWidget(mark);
            update(tile);
            return tile;
        },
        update);
}

// The order of `out` is the order on the page. Nothing is put on screen here; rebuild() hands the
// result to the list.
std::vector<QWidget *> ProfilesScreen::sections()
{
    ServiceRegistry &services = _services;
    auto &archers = services.get<ArcherRepository>();
    auto &profiles = services.get<ProfileRepository>();
    const std::optional<ArcherProfile> active = archers.active();
    const QString suffix =
        nameSuffix(int(archers.archers().size()), active ? std::optional<QString>(active->name) : std::nullopt);
    std::vector<QWidget *> out;
    // A part under a text that names everything it shows and does: made anew when that
    // changes, else the last build's part as it is.
    const auto part = [this, &out](const QString &shows, const std::function<QWidget *()> &make) {
        // The text must hold whatever `make` captures, not just what is visible. A value left out
        // of it would live on in a kept widget after it had changed. The word in front ("header",
        // "note", "club") keeps parts of different kinds with the same text apart.
        out.push_back(_parts.take(shows, make));
    };
    const auto header = [&part](const QString &title) {
        part(QStringLiteral("header\n") + title, [title] { return new SectionHeader(title); });
    };
    const auto note = [&part](const QString &text) {
        part(QStringLiteral("note\n") + text, [text] { return new SectionNote(text); });
    };

    header(QStringLiteral("Account"));
    // Made once and kept outside _parts, so the same card goes into every build and
    // _parts.forget() doesn't reach it.
    if (!_account)
        _account = new AccountCard(services);
    out.push_back(_account);

    part(QStringLiteral("archersHeader"), [this] {
        auto *addArcher = headerButton(QStringLiteral("Add"), QStringLiteral("+"));
        connect(addArcher, &QPushButton::clicked, this, [this] { showArcherForm(this, _services, std::nullopt); });
        return new SectionHeader(QStringLiteral("Archers"), addArcher);
    });
    for (const ArcherProfile &archer : archers.archers())
        out.push_back(archerTile(archer, active && active->id == archer.id));
    // Shown for one archer or none, and gone from the next build once a second is added.
    if (archers.archers().size() <= 1)
        note(QStringLiteral(
            "Shooting for more than one person? Add a child or another archer -- each one keeps their own bows, "
            "arrows, scores and goals, all under this one login."));

    // Gear, clubs and partners belong to a saved active archer. Without one, the page goes
    // straight from the archers to the settings.
    if (active && active->id) {
        const qint64 activeId = *active->id;
        header(QStringLiteral("Gear") + suffix);
        const QString gearCount = gearCountText(int(profiles.bows().size()), int(profiles.arrows().size()));
        // The archer's name suffix is not in this key, as it shows in the header above and not on
        // the card. Switching archers with equal counts keeps the card.
        part(QStringLiteral("gear\n") + gearCount, [this, gearCount] {
            return new CardRow(roundGlyph(QStringLiteral("⚙")), QStringLiteral("Bows, arrows, tapes & shops"), gearCount,
                               new QLabel(QStringLiteral("›")), [this] { openDetail(this, new GearScreen(_services)); });
        });

        const QString clubsTitle = QStringLiteral("Preferred clubs & shops") + suffix;
        part(QStringLiteral("clubsHeader\n") + clubsTitle, [this, clubsTitle] {
            auto *browse = headerButton(QStringLiteral("Browse"), QStringLiteral("⌕"));
            connect(browse, &QPushButton::clicked, this,
                    [this] { openDetail(this, PageBuilders::of(_services).makeClubDirectory()); });
            return new SectionHeader(clubsTitle, browse);
        });
        // Stays empty without a ClubsLink too, so the note then shows even if the archer has
        // preferred clubs stored.
        std::vector<ClubEntry> resolved;
        if (auto *clubs = services.find<ClubsLink>())
            resolved = resolvePreferredClubs(clubs->clubs(), archers.preferredClubIdsFor(activeId));
        if (resolved.empty())
            note(QStringLiteral("Star a club or pro shop from the directory to keep it here for quick reference."));
        for (const ClubEntry &club : resolved) {
            // The archer's id isn't shown but must be in the key: the star acts on it. If two
            // archers prefer the same club, a row kept across a switch would otherwise change the
            // first one's list. A shop of archer 3 gives "club", "3", its id, name and location,
            // and "shop", one to a line.
            const QString shows = QStringList{QStringLiteral("club"), QString::number(activeId), club.id, club.name,
                                              club.location, club.isShop ? QStringLiteral("shop") : QString()}
                                      .join(QLatin1Char('\n'));
            part(shows, [this, activeId, club] {
                auto *star = iconButton(QStringLiteral("★"), QStringLiteral("Remove from preferred"));
                DestructiveControls::mark(star);
                const QString clubId = club.id;
                // A row is made for a preferred club, so the toggle takes it off the list.
                connect(star, &QToolButton::clicked, this, [this, activeId, clubId] {
                    _services.get<ArcherRepository>().togglePreferredClub(activeId, clubId);
                });
                return new CardRow(roundStockIcon(club.isShop ? QStringLiteral("storefront") : QStringLiteral("place")),
                                   club.name, club.location, star,
                                   [this, clubId] { showClubDetailsSheet(this, _services, clubId); });
            });
        }

        const QString partnersTitle = QStringLiteral("Shooting partners") + suffix;
        // The id is in the key because the Add button captures it: two archers whose titles read
        // the same must not share a header, or a new partner would go to the wrong one.
        part(QStringLiteral("partnersHeader\n") + QString::number(activeId) + QLatin1Char('\n') + partnersTitle,
             [this, activeId, partnersTitle] {
                 auto *addPartner = headerButton(QStringLiteral("Add"), QStringLiteral("+"));
                 connect(addPartner, &QPushButton::clicked, this, [this, activeId] {
                     if (const std::optional<ArcherProfile> owner = archerById(activeId))
                         showFriendForm(this, _services, *owner, std::nullopt);
                 });
                 return new SectionHeader(partnersTitle, addPartner);
             });
        const QList<RosterFriend> roster = archers.rosterFor(activeId);
        if (roster.isEmpty())
            note(QStringLiteral(
                "Save the people you usually shoot with -- using a name and photo -- so you can pick them without "
                "typing every time."));
        for (const RosterFriend &partner : roster) {
            // The time of the last update is part of the key, to the millisecond. An edit that
            // moves it makes the row anew even if the name and photo path are the same, so the
            // form opens with the current partner and the photo is read again.
            const QString shows = QStringList{QStringLiteral("partner"), QString::number(activeId),
                                              partner.id ? QString::number(*partner.id) : QString(), partner.name,
                                              partner.photo.value_or(QString()),
                                              partner.updatedAt ? partner.updatedAt->toString(Qt::ISODateWithMs) : QString()}
                                      .join(QLatin1Char('\n'));
            part(shows, [this, activeId, partner] {
                auto *remove = iconButton(QStringLiteral("✕"), QStringLiteral("Remove"));
                DestructiveControls::mark(remove);
                remove->setStyleSheet(QStringLiteral("color: palette(link-visited);"));
                // The question answers to the page, not to this row: a sync can retire the row
                // while it is open.
                connect(remove, &QToolButton::clicked, this, [this, partner] {
                    // The answer needs just the partner's id, copied here, so it still works after
                    // the row has gone. A partner without an id is not deleted.
                    confirmDelete(this, QStringLiteral("Remove ") + partner.name + QStringLiteral("?"),
                                  QStringLiteral("They'll no longer show up when picking archers for a new round."),
                                  [this, id = partner.id](bool confirmed) {
                                      if (confirmed && id)
                                          _services.get<ArcherRepository>().deleteRosterFriend(*id);
                                  });
                });
                // The owner is read at the click, and nothing opens if that archer has been
                // deleted. The partner is the copy the row was made with, which the key keeps up
                // to date.
                return new CardRow(new PartnerAvatar(partner), partner.name, QString(), remove, [this, activeId, partner] {
                    if (const std::optional<ArcherProfile> owner = archerById(activeId))
                        showFriendForm(this, _services, *owner, partner);
                });
            });
        }
    }

    header(QStringLiteral("Settings"));
    {
        auto *theme = services.find<ThemeSettings>();
        // Without theme settings the first segment, "System", is shown as chosen, and picking
        // another changes nothing.
        const int current = theme ? int(theme->mode()) : 0;
        // The labels must stand in the order of the ThemeMode values, as the index is cast
        // straight to the mode and the mode to the selected index. A new mode makes the section
        // anew, and its object name lets rebuild() open it again under the user's hand.
        part(QStringLiteral("appearance\n") + QString::number(current), [this, current] {
            QWidget *segments = segmentRow({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")},
                                           current, [this](int index) {
                                               if (auto *settings = _services.find<ThemeSettings>())
                                                   settings->setMode(ThemeMode(index));
                                           });
            auto *section = new CollapsibleSection(QStringLiteral("Appearance"),
                                                   QStringLiteral("Light, dark or follow the system"), {segments});
            section->setObjectName(QStringLiteral("appearanceSection"));
            return section;
        });
        // A fixed key: the section is kept from build to build, so the card inside has to keep its
        // own content current.
        part(QStringLiteral("privacy"), [&services] {
            auto *section = new CollapsibleSection(QStringLiteral("Privacy"), QStringLiteral("What you share"),
                                                   {makeAnalysisSharingCard(services)});
            section->setObjectName(QStringLiteral("privacySection"));
            return section;
        });

        // Made again only when the sync row comes or goes; else brought up to date in
        // place, so that a row's button keeps the keys through its work.
        const DataSectionState data = DataSectionState::read(services);
        // Both keys are used for nothing but a DataSection, which is what makes the static_cast in
        // the update function valid.
        out.push_back(_parts.take(
            data.syncRow ? QStringLiteral("data\nsync") : QStringLiteral("data"),
            [this, &data] { return new DataSection(_services, data); },
            [data](QWidget *section) { static_cast<DataSection *>(section)->showState(data); }));
    }

    header(QStringLiteral("Support"));
    // The address on the card doesn't depend on the stores, so a fixed key is enough. A new
    // feedback screen is made at each click.
    part(QStringLiteral("feedback"), [this] {
        return new CardRow(roundGlyph(QStringLiteral("✉")), QStringLiteral("Send feedback"),
                           QStringLiteral("Bug reports, questions or anything else -- goes straight to ")
                               + supportEmailAddress(),
                           new QLabel(QStringLiteral("›")), [this] { openDetail(this, new FeedbackScreen(_services)); });
    });
    part(QStringLiteral("about"), [&services] {
        auto *section = new CollapsibleSection(QStringLiteral("About"), QStringLiteral("Version, licences and links"),
                                               {makeAboutCard(services)});
        section->setObjectName(QStringLiteral("aboutSection"));
        return section;
    });
    // Parts made in this build have no parent yet; the caller must put them all in the list, which
    // then owns them.
    return out;
}
