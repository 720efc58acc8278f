/*
 * Lays out the gear page and keeps its two archer-dependent parts current: the app bar above the
 * list and the first detail pane. Both work alike: on a repository's change signal they look up
 * the value they show, a name or a bow id, compare it with the stored one and replace the widget
 * only if it differs. GearInitial is made by the factory handed to MasterDetail and finds its bow
 * through the repositories itself.
 */
#include "features/profiles/ui/gear/gear_screen.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/bow/bow_detail_screen.h"
#include "features/profiles/ui/gear/gear_list.h"
#include "support/service_registry.h"
#include "widgets/brand_app_bar.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

GearScreen::GearScreen(ServiceRegistry &services, QWidget *parent) : QWidget(parent), _services(services)
{
    setObjectName(QStringLiteral("Gear"));
    auto *master = new QWidget;
    _masterColumn = new QVBoxLayout(master);
    _masterColumn->setContentsMargins(0, 0, 0, 0);
    _masterColumn->setSpacing(0);
    buildBar();
    _list = new GearList(services);
    _masterColumn->addWidget(_list, 1);
    connect(&services.get<ArcherRepository>(), &Repository::changed, this, &GearScreen::buildBar);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _panes = new MasterDetail(
        master, [&services] { return new GearInitial(services); }, this, 1000, 400);
    column->addWidget(_panes);
}

void GearScreen::buildBar()
{
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    const std::optional<QString> name = archer ? std::optional<QString>(archer->name) : std::nullopt;
    // Names are compared, not ids, so switching between two archers of the same name keeps the
    // bar. Without the _bar test, a first call with no active archer would match the initial
    // nullopt and build nothing.
    if (_bar && name == _barName)
        return;
    _barName = name;
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Gear");
    bar.icon = QStringLiteral("settings");
    bar.showBackAtRoot = true;
    if (name) {
        auto *label = new QLabel(*name);
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("archer-name"));
        bar.actions.append(label);
    }
    auto *fresh = new BrandAppBar(std::move(bar));
    if (_bar) {
        _masterColumn->replaceWidget(_bar, fresh);
        _bar->hide();
        _bar->setParent(nullptr);
        _bar->deleteLater();
    } else {
        _masterColumn->insertWidget(0, fresh);
    }
    _bar = fresh;
}

GearInitial::GearInitial(ServiceRegistry &services, QWidget *parent) : QWidget(parent), _services(services)
{
    setObjectName(QStringLiteral("GearInitial"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&services.get<ArcherRepository>(), &Repository::changed, this, &GearInitial::refresh);
    connect(&services.get<ProfileRepository>(), &Repository::changed, this, &GearInitial::refresh);
    refresh();
}

void GearInitial::refresh()
{
    const auto &profiles = _services.get<ProfileRepository>();
    std::optional<qint64> bowId;
    if (const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active())
        if (const std::optional<BowProfile> bow = profiles.bowById(archer->activeBowId))
            bowId = bow->id;
    // Also reached when activeBowId matches no bow: with bows 4 and 7 listed and an active id of
    // 9, bow 4 is shown.
    if (!bowId) {
        const QList<BowProfile> bows = profiles.bows();
        if (!bows.isEmpty())
            bowId = bows.first().id;
    }
    // _bowId is nullopt both before the first build and while the hint is shown; _built tells
    // these apart.
    if (_built && bowId == _bowId)
        return;
    _built = true;
    _bowId = bowId;
    if (_page) {
        // Deletion waits for the event loop, so the old page is hidden first to give up its layout
        // space to the new one.
        _page->hide();
        _page->deleteLater();
    }
    if (bowId)
        _page = new BowDetailScreen(_services, *bowId);
    else
        _page = new PaneHint(stockIcon(QStringLiteral("settings")), QStringLiteral("Add a bow to see it here"));
    layout()->addWidget(_page);
}
