#include "features/profiles/ui/profiles_screen.h"

#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/catalog/catalog_store.h"
#include "data/profile_repository.h"
#include "features/clubs/ui/club_details_sheet.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/profile_rules.h"
#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/gear/gear_screen.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/support/ui/feedback_screen.h"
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
#include "widgets/master_detail.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace profiles;

namespace {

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

QWidget *busyRing()
{
    auto *ring = new QProgressBar;
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedSize(20, 20);
    ring->setAccessibleName(QStringLiteral("Working"));
    return ring;
}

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
        if (partner.photo && QFile::exists(*partner.photo))
            _photo = QImage(*partner.photo);
        const QString name = partner.name.trimmed();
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
    auto *detail = new MasterDetail(
        _holder, [&services] { return new GearScreen(services); }, this, 1000, 400);
    column->addWidget(detail);

    const auto queue = [this] { _rebuild.request(); };
    connect(&services.get<ArcherRepository>(), &Repository::changed, this, queue);
    connect(&services.get<ProfileRepository>(), &Repository::changed, this, queue);
    if (auto *theme = services.find<ThemeSettings>())
        connect(theme, &ThemeSettings::changed, this, queue);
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
    rebuild();
}

namespace {

// The open sections of `list`, by object name or else by their place.
QStringList openSections(const QWidget *list)
{
    QStringList open;
    const QList<ExpandableSection *> all = list->findChildren<ExpandableSection *>();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i]->isExpanded())
            open << (all[i]->objectName().isEmpty() ? QString::number(i) : all[i]->objectName());
    return open;
}

} // namespace

void ProfilesScreen::rebuild()
{
    // A rebuild (a sync or a fetch under way or done) leaves the page where it
    // was: the same sections open, scrolled as far.
    QStringList open;
    int scrolled = 0;
    QWidget *focused = QApplication::focusWidget();
    if (!_account || !_account->isAncestorOf(focused))
        focused = nullptr;
    // The keys stay on the control they were on (the theme's "Dark" just chosen),
    // not on whatever follows the old list; a field of the account card keeps them
    // itself (below). Taken before the card leaves the list.
    const FocusMemory listKeys = _list && !focused ? FocusMemory::take(_list) : FocusMemory();
    if (_account) {
        _account->setParent(_holder);
        _account->hide();
    }
    if (_list) {
        open = openSections(_list);
        if (auto *scroller = qobject_cast<QScrollArea *>(_list))
            scrolled = scroller->verticalScrollBar()->value();
        _list->hide();
        _list->deleteLater();
    }
    AdaptiveSectionsOptions options;
    options.padding = QMargins(16, 0, 16, 32);
    options.breakpoint = 900;
    auto *list = new AdaptiveSections(sections(), options);
    _list = list;
    const QList<ExpandableSection *> all = list->findChildren<ExpandableSection *>();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (open.contains(all[i]->objectName().isEmpty() ? QString::number(i) : all[i]->objectName()))
            all[i]->setExpanded(true);
    _holderLayout->addWidget(_list, 1);
    _account->show();
    if (focused)
        focused->setFocus();
    if (scrolled > 0)
        QTimer::singleShot(0, list, [list, scrolled] { list->verticalScrollBar()->setValue(scrolled); });
    if (!listKeys.isEmpty())
        // Once the new list shows (on the next turn of the loop).
        QTimer::singleShot(0, list, [list, listKeys] {
            if (const QWidget *focus = QApplication::focusWidget(); !focus || focus->window() == list->window())
                listKeys.restore(list);
        });
}

std::vector<QWidget *> ProfilesScreen::sections()
{
    ServiceRegistry &services = _services;
    auto &archers = services.get<ArcherRepository>();
    auto &profiles = services.get<ProfileRepository>();
    const std::optional<ArcherProfile> active = archers.active();
    const QString suffix =
        nameSuffix(int(archers.archers().size()), active ? std::optional<QString>(active->name) : std::nullopt);
    std::vector<QWidget *> out;

    out.push_back(new SectionHeader(QStringLiteral("Account")));
    if (!_account)
        _account = new AccountCard(services);
    out.push_back(_account);

    auto *addArcher = headerButton(QStringLiteral("Add"), QStringLiteral("+"));
    connect(addArcher, &QPushButton::clicked, this, [this] { showArcherForm(this, _services, std::nullopt); });
    out.push_back(new SectionHeader(QStringLiteral("Archers"), addArcher));
    for (const ArcherProfile &archer : archers.archers()) {
        const bool isActive = active && active->id == archer.id;
        auto *avatar = new ArcherAvatar(archer.avatar, archer.name, isActive ? 28 : 22);
        QStringList details;
        if (!archer.style.isEmpty())
            details << archer.style;
        if (!archer.location.isEmpty())
            details << archer.location;
        if (const std::optional<int> age = archer.birthDate ? archer.age() : std::nullopt)
            details << QStringLiteral("age ") + QString::number(*age);
        auto *edit = new QToolButton;
        edit->setText(QStringLiteral("✎"));
        edit->setAutoRaise(true);
        edit->setToolTip(QStringLiteral("Edit ") + archer.name);
        connect(edit, &QToolButton::clicked, this, [this, archer] { showArcherForm(this, _services, archer); });
        ArcherProfile copy = archer;
        auto *tile = new CardRow(avatar, archer.name, details.join(QStringLiteral(" · ")), edit, [this, copy, isActive] {
            if (isActive)
                showArcherForm(this, _services, copy);
            else if (copy.id)
                _services.get<ArcherRepository>().setActive(*copy.id);
        });
        tile->setObjectName(QStringLiteral("archerTile"));
        // The active card is filled in the selection colour (the theme's active
        // card), not outlined: a highlight outline would read as the focus ring.
        tile->setProperty("active", isActive);
        auto *mark = new QLabel(isActive ? QStringLiteral("Shooting as") : QStringLiteral("Tap to switch"));
        mark->setProperty("role", isActive ? QString() : QStringLiteral("muted"));
        if (isActive) {
            QFont font = mark->font();
            font.setBold(true);
            mark->setFont(font);
            mark->setStyleSheet(QStringLiteral("color: palette(highlight);"));
        }
        static_cast<QVBoxLayout *>(tile->layout()->itemAt(1)->layout())->addWidget(mark);
        out.push_back(tile);
    }
    if (archers.archers().size() <= 1)
        out.push_back(new SectionNote(QStringLiteral(
            "Shooting for more than one person? Add a child or another archer -- each one keeps their own bows, "
            "arrows, scores and goals, all under this one login.")));

    if (active && active->id) {
        const qint64 activeId = *active->id;
        out.push_back(new SectionHeader(QStringLiteral("Gear") + suffix));
        out.push_back(new CardRow(roundGlyph(QStringLiteral("⚙")), QStringLiteral("Bows, arrows, tapes & shops"),
                                  gearCountText(int(profiles.bows().size()), int(profiles.arrows().size())),
                                  new QLabel(QStringLiteral("›")),
                                  [this] { openDetail(this, new GearScreen(_services)); }));

        auto *browse = headerButton(QStringLiteral("Browse"), QStringLiteral("⌕"));
        connect(browse, &QPushButton::clicked, this, [this] { openDetail(this, PageBuilders::of(_services).makeClubDirectory()); });
        out.push_back(new SectionHeader(QStringLiteral("Preferred clubs & shops") + suffix, browse));
        std::vector<ClubEntry> resolved;
        if (auto *clubs = services.find<ClubsLink>())
            resolved = resolvePreferredClubs(clubs->clubs(), archers.preferredClubIdsFor(activeId));
        if (resolved.empty())
            out.push_back(new SectionNote(QStringLiteral(
                "Star a club or pro shop from the directory to keep it here for quick reference.")));
        for (const ClubEntry &club : resolved) {
            auto *star = iconButton(QStringLiteral("★"), QStringLiteral("Remove from preferred"));
            const QString clubId = club.id;
            connect(star, &QToolButton::clicked, this,
                    [this, activeId, clubId] { _services.get<ArcherRepository>().togglePreferredClub(activeId, clubId); });
            out.push_back(new CardRow(roundStockIcon(club.isShop ? QStringLiteral("storefront") : QStringLiteral("place")), club.name,
                                      club.location, star, [this, club] { showClubDetailsSheet(this, _services, club.id); }));
        }

        auto *addPartner = headerButton(QStringLiteral("Add"), QStringLiteral("+"));
        const ArcherProfile owner = *active;
        connect(addPartner, &QPushButton::clicked, this,
                [this, owner] { showFriendForm(this, _services, owner, std::nullopt); });
        out.push_back(new SectionHeader(QStringLiteral("Shooting partners") + suffix, addPartner));
        const QList<RosterFriend> roster = archers.rosterFor(activeId);
        if (roster.isEmpty())
            out.push_back(new SectionNote(QStringLiteral(
                "Save the people you usually shoot with -- using a name and photo -- so you can pick them without "
                "typing every time.")));
        for (const RosterFriend &partner : roster) {
            auto *remove = iconButton(QStringLiteral("✕"), QStringLiteral("Remove"));
            remove->setStyleSheet(QStringLiteral("color: palette(link-visited);"));
            connect(remove, &QToolButton::clicked, this, [this, partner] {
                if (!confirmDelete(this, QStringLiteral("Remove ") + partner.name + QStringLiteral("?"),
                                   QStringLiteral("They'll no longer show up when picking archers for a new round.")))
                    return;
                if (partner.id)
                    _services.get<ArcherRepository>().deleteRosterFriend(*partner.id);
            });
            out.push_back(new CardRow(new PartnerAvatar(partner), partner.name, QString(), remove,
                                      [this, owner, partner] { showFriendForm(this, _services, owner, partner); }));
        }
    }

    out.push_back(new SectionHeader(QStringLiteral("Settings")));
    {
        auto *theme = services.find<ThemeSettings>();
        const int current = theme ? int(theme->mode()) : 0;
        QWidget *segments = segmentRow({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")},
                                       current, [this](int index) {
                                           if (auto *settings = _services.find<ThemeSettings>())
                                               settings->setMode(ThemeMode(index));
                                       });
        out.push_back(new CollapsibleSection(QStringLiteral("Appearance"), QStringLiteral("Light, dark or follow the system"),
                                             {segments}));
        out.push_back(new CollapsibleSection(QStringLiteral("Privacy"), QStringLiteral("What you share"),
                                             {makeAnalysisSharingCard(services)}));

        std::vector<QWidget *> rows;
        CatalogStore *catalogs = services.find<CatalogStore>();
        QWidget *catalogTrailing = nullptr;
        if (catalogs && catalogs->refreshing()) {
            catalogTrailing = busyRing();
        } else {
            auto *refresh = iconButton(QStringLiteral("⟳"), QStringLiteral("Check for updates"));
            connect(refresh, &QToolButton::clicked, this, [catalogs] {
                if (catalogs)
                    catalogs->refresh();
            });
            catalogTrailing = refresh;
        }
        rows.push_back(new CardRow(roundGlyph(QStringLiteral("☁")), QStringLiteral("Manufacturer catalogs"),
                                   catalogs ? catalogs->status() : QString(), catalogTrailing, nullptr));

        EventsLink *events = services.find<EventsLink>();
        QString eventLine = QStringLiteral("Not fetched yet");
        bool eventError = false;
        if (events && events->refreshError()) {
            eventLine = *events->refreshError();
            eventError = true;
        } else if (events && events->lastRefresh()) {
            const QLocale locale;
            eventLine = QStringLiteral("Updated ") + locale.toString(events->lastRefresh()->date(), QStringLiteral("MMM d, yyyy"))
                        + QStringLiteral(" ") + locale.toString(events->lastRefresh()->time(), QLocale::ShortFormat);
        }
        QWidget *eventTrailing = nullptr;
        if (events && events->refreshing()) {
            eventTrailing = busyRing();
        } else {
            auto *refresh = iconButton(QStringLiteral("⟳"), QStringLiteral("Refresh now"));
            connect(refresh, &QToolButton::clicked, this, [events] {
                if (events)
                    events->refresh();
            });
            eventTrailing = refresh;
        }
        auto *eventRow = new CardRow(roundGlyph(QStringLiteral("↻")), QStringLiteral("Tournament schedules"), eventLine,
                                     eventTrailing, nullptr);
        if (eventError)
            eventRow->subtitleLabel()->setProperty("role", QStringLiteral("errorText"));
        rows.push_back(eventRow);

        auto *account = services.find<AccountLink>();
        if (account && account->signedIn()) {
            SyncLink *sync = services.find<SyncLink>();
            SyncSnapshot snapshot;
            if (sync)
                snapshot = {sync->running(), sync->lastProblem(), sync->status()};
            QWidget *syncTrailing = nullptr;
            if (sync && sync->running()) {
                syncTrailing = busyRing();
            } else {
                auto *refresh = iconButton(QStringLiteral("⟳"), QStringLiteral("Sync now"));
                connect(refresh, &QToolButton::clicked, this, [sync] {
                    if (sync)
                        sync->sync();
                });
                syncTrailing = refresh;
            }
            rows.push_back(new CardRow(roundGlyph(QStringLiteral("⇅")), QStringLiteral("Your data"),
                                       syncStatusText(snapshot), syncTrailing, nullptr));
        }
        auto *data = new CollapsibleSection(QStringLiteral("Data"), QStringLiteral("Catalogs, schedules and sync"), rows);
        data->setObjectName(QStringLiteral("dataSection"));
        out.push_back(data);
    }

    out.push_back(new SectionHeader(QStringLiteral("Support")));
    out.push_back(new CardRow(roundGlyph(QStringLiteral("✉")), QStringLiteral("Send feedback"),
                              QStringLiteral("Bug reports, questions or anything else -- goes straight to ")
                                  + supportEmailAddress(),
                              new QLabel(QStringLiteral("›")), [this] { openDetail(this, new FeedbackScreen(_services)); }));
    out.push_back(new CollapsibleSection(QStringLiteral("About"), QStringLiteral("Version, licences and links"),
                                         {makeAboutCard(services)}));
    return out;
}
