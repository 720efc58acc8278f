/*
 * Builds the list of tools and the screen that puts it beside a detail page. One switch gives each
 * Tool its texts and another its page; tilesOf() joins the two into tiles, and a tap creates the
 * page and passes it to ToolsList::open(). rebuild() makes new views from the current archer, bows
 * and settings instead of updating the old ones, first from the constructor and then on change
 * signals. Hint mode changes the wording, adds an introductory card unless it was hidden, and
 * moves seven tools into a separate expandable section.
 */
#include "features/tools/ui/hub/tools_screen.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/chrono/ui/chrono_screen.h"
#include "features/sight_tape/ui/sight_tape_screen.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "features/tools/ui/tool_pages.h"
#include "features/tools/ui/tool_parts.h"
#include "help/help_hints.h"
#include "help/ui/controls/first_use_tip.h"
#include "help/ui/screens/glossary_screen.h"
#include "settings/theme_settings.h"
#include "support/service_registry.h"
#include "widgets/adaptive_sections.h"
#include "widgets/brand_app_bar.h"
#include "widgets/expandable_section.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/equipment_icons.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString bowThere = QStringLiteral("Uses your active bow (Profile > Gear)");
const QString bowMissing = QStringLiteral("Needs a bow first -- add one under Profile > Gear");

// The texts of one tile: its subtitle outside and inside hint mode, and the note shown in hint mode.
struct TileText
{
    // Empty for the spine selector, because tilesOf() gives that tile an ArrowIcon as its leading
    // view.
    QString icon;
    QString title;
    QString subtitle;
    QString hintSubtitle;
    // Read only when usesBow is false. A tile that uses the bow takes its need line from bowThere
    // or bowMissing, so a note set beside usesBow = true would not appear.
    std::optional<QString> hintNote;
    bool usesBow = false;
};

// A new value needs a case in textOf() and in pageOf(), and a place in the section lists. A tool
// shown in ballistics() or bowWork() only without hints must also stand in moreTools(), or hint
// mode loses it.
enum class Tool {
    sightTape, chronograph, energy, spine, sightMarkLog, wind, tuning, odometer, builder, consistency, delayReplay,
    handicap, broadhead, printable, costs, level
};

// The braces fill TileText in field order: icon, title, subtitle, hint subtitle, hint note,
// usesBow. The last defaults to false when left out. Titles must stay unique, since
// ToolsList::tile() finds a tile by its title and rebuild() uses that to restore the focus.
TileText textOf(Tool tool)
{
    switch (tool) {
    case Tool::sightTape:
        return {QStringLiteral("straighten"), QStringLiteral("Sight tape"),
                QStringLiteral("Generate, calibrate and print a tape; angle cuts, wind holds, downrange table"),
                QStringLiteral("Works out where to set your sight pin at each distance, and prints a tape to stick on "
                               "your sight."),
                QStringLiteral("Your bow and arrow fill the numbers in; you can also type them by hand")};
    // The note mentions a bow profile, but usesBow stays false: the tool is not marked as missing
    // something when no bow is stored, and the note shows in hint mode only.
    case Tool::chronograph:
        return {QStringLiteral("speed_outlined"), QStringLiteral("Chronograph"),
                QStringLiteral("Acoustic arrow speed from the sound of the release and impact"),
                QStringLiteral("Measures your arrow speed by listening for the release and the hit."),
                QStringLiteral("Needs the microphone. A bow profile lets you save the speed to it")};
    case Tool::energy:
        return {QStringLiteral("bolt_outlined"), QStringLiteral("Kinetic energy"),
                QStringLiteral("Energy, momentum, speed, flight time, drop and wind drift every 10 yd for your bow "
                               "and arrow; compare two arrows"),
                QStringLiteral("How hard your arrow hits, how far it drops and how much the wind pushes it, for your "
                               "bow and arrow."),
                std::nullopt, true};
    case Tool::spine:
        return {QString(), QStringLiteral("Spine selector"),
                QStringLiteral("Dynamic spine match across the arrow catalog"),
                QStringLiteral("Finds how stiff your arrows should be for your bow."),
                QStringLiteral("Your bow fills the numbers in; you can also type them by hand")};
    case Tool::sightMarkLog:
        return {QStringLiteral("timeline_outlined"), QStringLiteral("Sight-mark log"),
                QStringLiteral("Flags a bad mark or drifting gear from the marks you have confirmed"),
                QStringLiteral("Keep a record of your confirmed sight marks. It flags one that looks wrong."),
                std::nullopt, true};
    case Tool::wind:
        return {QStringLiteral("air"), QStringLiteral("Wind & weather"),
                QStringLiteral("Current conditions at your location and what they mean for the shot"),
                QStringLiteral("The wind and weather where you are, and what they mean for your shot."),
                QStringLiteral("No setup needed; asks for your location")};
    case Tool::tuning:
        return {QStringLiteral("tune"), QStringLiteral("Tuning"),
                QStringLiteral("Setup, paper (reads the tear from a photo), bare-shaft, walk-back, yoke (with a twist "
                               "tracker), broadhead, safety, maintenance reminders"),
                QStringLiteral("Step-by-step checks that get your bow shooting straight, starting with setup and "
                               "paper tuning."),
                std::nullopt, true};
    case Tool::odometer:
        return {QStringLiteral("timelapse_outlined"), QStringLiteral("Bow odometer"),
                QStringLiteral("Arrows per bow, with service reminders"),
                QStringLiteral("Counts the arrows you shoot with each bow, and tells you when it is time to wax the "
                               "string or check the bow."),
                std::nullopt, true};
    case Tool::builder:
        return {QStringLiteral("construction_outlined"), QStringLiteral("Arrow builder"),
                QStringLiteral("Weight, FOC and point-weight what-ifs"),
                QStringLiteral("Put an arrow together from its parts and see what it weighs, where it balances, and "
                               "what a different point does."),
                std::nullopt};
    case Tool::consistency:
        return {QStringLiteral("filter_tilt_shift"), QStringLiteral("Arrow consistency"),
                QStringLiteral("Flyers by arrow number, from numbered scores"),
                QStringLiteral("Shows which of your numbered arrows keep landing away from the rest, so you know "
                               "which to check or retire."),
                std::nullopt};
    case Tool::delayReplay:
        return {QStringLiteral("replay"), QStringLiteral("Delay replay"), QStringLiteral("See your shot a few seconds late"),
                QStringLiteral("Prop up your phone and watch yourself shoot a few seconds later, to see your own form "
                               "without a camera operator."),
                std::nullopt};
    case Tool::handicap:
        return {QStringLiteral("leaderboard_outlined"), QStringLiteral("Handicap"),
                QStringLiteral("Score to Archery GB handicap"),
                QStringLiteral("Turns a score on any round into an Archery GB handicap, so scores on different rounds "
                               "can be compared."),
                std::nullopt};
    case Tool::broadhead:
        return {QStringLiteral("change_history"), QStringLiteral("Broadhead check"),
                QStringLiteral("Field-point vs broadhead groups in inches"),
                QStringLiteral("Compares a group shot with field points against one shot with broadheads, and tells "
                               "you how far apart they land and what to change."),
                std::nullopt};
    case Tool::printable:
        return {QStringLiteral("print_outlined"), QStringLiteral("Printable targets"),
                QStringLiteral("Target faces and blank scorecards as PDFs"),
                QStringLiteral("Print a target face, or a blank scorecard, to use at home or on the range."),
                std::nullopt};
    case Tool::costs:
        return {QStringLiteral("payments_outlined"), QStringLiteral("Equipment costs"),
                QStringLiteral("What you've spent on bows and gear"), QStringLiteral("What you've spent on bows and gear"),
                QStringLiteral("Fills in from the prices you add to your gear")};
    case Tool::level:
        return {QStringLiteral("screen_rotation"), QStringLiteral("Level"),
                QStringLiteral("Bubble level for sight axes and target stands"),
                QStringLiteral("Bubble level for sight axes and target stands"), std::nullopt};
    }
    // Reached only for a value outside the enum; the switch has no default, so a compiler can warn
    // about a forgotten case.
    return {};
}

// The order is the order shown. startHereCard() adds the numbers from the index, so the texts
// carry none and steps can be inserted or moved without renumbering.
const QStringList startSteps{
    QStringLiteral("Add your bow and arrow under Profile > Gear (pick them from the catalog so the numbers fill in)."),
    QStringLiteral("Tuning > Initial setup: timing, centre shot, nocking point, peep, sight axes."),
    QStringLiteral("Go to Tuning > Paper. Read the tear, apply the fix, and repeat. Once paper is clean, move to "
                   "Bare-shaft and Walk-back tuning."),
    QStringLiteral("Chronograph: measure your real arrow speed."),
    QStringLiteral("Sight tape: pick your bow under Bow profile (not \"Manual entry\") so the \"Show me on the bow\" "
                   "button appears for sight radius and peep height. Generate a tape, shoot 20 and 40, then calibrate "
                   "with the \"Launch speed + 2-4 marks\" method."),
    QStringLiteral("Score a round and mark where arrows land -- the group analysis starts telling you things."),
};

} // namespace

// ---- ToolsList

ToolsList::ToolsList(ServiceRegistry &services, QWidget *parent) : QWidget(parent), _services(services)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The callback creates a fresh button on each call, owned by the host it is given. The
    // highlighted form gets a raised frame and the "highlighted" property, and goes without the
    // tooltip that the plain form has. Both open the glossary.
    auto *tip = new FirstUseTip(
        QStringLiteral("search"), QStringLiteral("tutorial"),
        QStringLiteral("Search: look up any archery term or setting used in the tools."),
        [this](QWidget *host, bool highlighted) -> QWidget * {
            auto *button = new QToolButton(host);
            button->setObjectName(QStringLiteral("toolsSearch"));
            button->setIcon(stockIcon(QStringLiteral("manage_search"), QPalette::WindowText));
            button->setIconSize(QSize(24, 24));
            button->setMinimumSize(40, 40);
            button->setAccessibleName(QStringLiteral("Find a term or setting"));
            if (highlighted) {
                button->setAutoRaise(false);
                button->setProperty("highlighted", true);
            } else {
                button->setAutoRaise(true);
                button->setToolTip(QStringLiteral("Find a term or setting"));
            }
            connect(button, &QToolButton::clicked, this, &ToolsList::openGlossary);
            return button;
        });
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Tools");
    bar.icon = QStringLiteral("handyman_outlined");
    bar.actions = {tip};
    outer->addWidget(new BrandAppBar(bar, this));
    _column = new QVBoxLayout;
    _column->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(_column, 1);

    // Each of these sources feeds a decision in rebuild(): the active archer decides on hint mode,
    // the profiles on whether a bow exists, and the theme settings on whether the start card is
    // hidden. The direct call at the end does the first build and needs _column, which therefore
    // has to be set up before it.
    connect(&services.get<ArcherRepository>(), &ArcherRepository::changed, this, &ToolsList::rebuild);
    connect(&services.get<ProfileRepository>(), &ProfileRepository::changed, this, &ToolsList::rebuild);
    connect(&services.get<ThemeSettings>(), &ThemeSettings::changed, this, &ToolsList::rebuild);
    rebuild();
}

QList<ToolTile *> ToolsList::tiles() const
{
    // _shown holds the top-level views in display order. Tiles of the first two sections stand
    // there directly, while those under "More tools" are nested and have to be searched for inside
    // their section. Headers and the spacer add nothing.
    QList<ToolTile *> out;
    for (QWidget *view : _shown) {
        if (auto *t = qobject_cast<ToolTile *>(view))
            out << t;
        else
            out << view->findChildren<ToolTile *>();
    }
    return out;
}

ToolTile *ToolsList::tile(const QString &title) const
{
    // Compares the whole title, case included, and returns null when nothing matches. Pointers
    // from here last only until the next rebuild, so hold on to the title instead.
    for (ToolTile *t : tiles())
        if (t->title() == title)
            return t;
    return nullptr;
}

void ToolsList::open(QWidget *page)
{
    openDetail(this, page);
}

void ToolsList::openGlossary()
{
    open(new GlossaryScreen(1));
}

void ToolsList::changeEvent(QEvent *event)
{
    // Some colours are read once while the views are built, such as that of the spine tile's arrow
    // and of the close icon on the start card. A palette change therefore needs new views and not
    // just a repaint.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _repaletted.request();
}

void ToolsList::rebuild()
{
    // The order matters: first note what the user had open and focused, then clear the pointers,
    // build the new views, swap them in, and only then look up the tile to focus.
    const auto &archers = _services.get<ArcherRepository>();
    const bool hints = showHints(archers.active());
    // One stored bow is enough here. Which bow is active is read separately by pageOf() when a
    // tile is tapped.
    const bool hasBow = !_services.get<ProfileRepository>().bows().isEmpty();
    // The card needs both hint mode and a user who has not closed it. Outside hint mode the hidden
    // flag is not even read.
    const bool startHere = hints && !_services.get<ThemeSettings>().startHereHidden();

    // A rebuild (a bow saved, the archer changed, a new palette) leaves the list
    // as the user had it: scrolled as far, "More tools" still open and the focus on
    // the same tile.
    const bool moreOpen = _more && _more->isExpanded();
    // The focus may be on a tile that belongs elsewhere, so isAncestorOf() limits this to tiles of
    // this list. The title is copied because the tile itself is about to be replaced. Focus on
    // another control, such as the close button, is not carried over.
    const auto *focusedTile = qobject_cast<const ToolTile *>(QApplication::focusWidget());
    const QString focusedTitle = focusedTile && isAncestorOf(focusedTile) ? focusedTile->title() : QString();
    // Both pointers refer to views that are on their way out, and without hints no new ones are
    // made. Clearing them keeps them from dangling; the open state of _more had to be read before
    // this.
    _startHere = nullptr;
    _more = nullptr;
    std::vector<QWidget *> children;
    // Clearing first drops the "More tools" entry when hints have been turned off since the last
    // build.
    _sectionTiles.clear();
    // The static_cast holds because tilesOf() appends nothing but ToolTile objects, though its
    // list is typed as QWidget pointers.
    const auto titles = [](const QList<QWidget *> &tiles) {
        QStringList out;
        for (QWidget *w : tiles)
            out << static_cast<ToolTile *>(w)->title();
        return out;
    };
    if (startHere) {
        children.push_back(new SectionHeader(QStringLiteral("Start here")));
        _startHere = startHereCard();
        children.push_back(_startHere);
    }
    children.push_back(new SectionHeader(QStringLiteral("Ballistics")));
    const QList<QWidget *> first = ballistics(hints, hasBow);
    _sectionTiles.insert(QStringLiteral("Ballistics"), titles(first));
    children.insert(children.end(), first.begin(), first.end());
    children.push_back(new SectionHeader(QStringLiteral("Bow work")));
    const QList<QWidget *> second = bowWork(hints, hasBow);
    _sectionTiles.insert(QStringLiteral("Bow work"), titles(second));
    children.insert(children.end(), second.begin(), second.end());
    if (hints) {
        QList<QWidget *> more = moreTools(hasBow);
        _sectionTiles.insert(QStringLiteral("More tools"), titles(more));
        _more = new MoreSection(QStringLiteral("More tools"),
                                QStringLiteral("Extra checks for when you are comfortable with the basics"),
                                std::vector<QWidget *>(more.begin(), more.end()));
        children.push_back(_more);
    }
    auto *spacer = new QWidget;
    spacer->setFixedHeight(12);
    children.push_back(spacer);
    children.push_back(tool_parts::text(
        QStringLiteral("Tools use the active profile's bow and arrow where one is set (Profile > Gear)."), true, true));
    // Done before the section is handed to the list, so it arrives already open. If hints were off
    // before this build, moreOpen is false and a new section keeps its initial state.
    if (_more && moreOpen)
        _more->setExpanded(true);
    // On later builds _shown is switched to the new views before the old ones are taken out, so
    // tiles() and tile() already answer for the new list in the focus step below.
    if (_sections) {
        // The same scroll area takes the new views, so its scroll position stays.
        const std::vector<QWidget *> old = std::exchange(_shown, children);
        _sections->setChildren(children);
        // The old views leave the list at once (hidden first, so none shows as a
        // window of its own); they are deleted once the event that rebuilt has ended.
        for (QWidget *view : old) {
            // Deleting at once could destroy the sender of the signal being handled. A click on
            // the start card's close button, for example, changes ThemeSettings, whose changed
            // signal leads back into rebuild() while the button is still in its click.
            view->hide();
            view->setParent(nullptr);
            view->deleteLater();
        }
    } else {
        AdaptiveSectionsOptions options;
        options.breakpoint = 900;
        _shown = children;
        _sections = new AdaptiveSections(children, options);
        _sections->setObjectName(QStringLiteral("toolsSections"));
        _column->addWidget(_sections);
    }
    // The lookup goes by title because the focused tile was replaced by a new object. A tool keeps
    // its title in both modes, so it is found even when it has moved to another section.
    if (ToolTile *again = focusedTitle.isEmpty() ? nullptr : tile(focusedTitle))
        again->setFocus(Qt::OtherFocusReason);
}

// Builds the card without a parent; rebuild() passes it on with the other views. It is called only
// when the card is to be shown, so it checks no setting itself.
QWidget *ToolsList::startHereCard()
{
    QFrame *card = tool_parts::card(nullptr, true);
    card->setObjectName(QStringLiteral("startHere"));
    // Relies on tool_parts::card() having installed a QVBoxLayout; with another layout type this
    // cast would be wrong.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    auto *head = new QHBoxLayout;
    QLabel *title = tool_parts::text(QStringLiteral("A sensible order for a new setup"));
    tool_parts::styleText(title, QFont::DemiBold);
    head->addWidget(title, 1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("hideStartHere"));
    close->setIcon(stockIcon(QStringLiteral("close"), tool_parts::onPrimaryContainer(QGuiApplication::palette())));
    close->setIconSize(QSize(18, 18));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Hide this"));
    close->setAccessibleName(QStringLiteral("Hide this"));
    // The handler captures the settings object and also uses it as the connection's context, so it
    // touches neither the card nor the list, and the card may be replaced as a result of the
    // click.
    ThemeSettings *settings = &_services.get<ThemeSettings>();
    connect(close, &QToolButton::clicked, settings, [settings] { settings->setStartHereHidden(); });
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);
    auto *steps = new QGridLayout;
    steps->setHorizontalSpacing(0);
    steps->setVerticalSpacing(6);
    steps->setColumnMinimumWidth(0, 22);
    // One grid row per step: the index 0 gives "1." in column 0, with its text in column 1. Only
    // column 1 stretches, so wrapped lines stay clear of the numbers, and the top alignment keeps
    // a number level with the first line of its step.
    for (int i = 0; i < startSteps.size(); ++i) {
        QLabel *number = tool_parts::text(QString::number(i + 1) + QLatin1Char('.'), false, true);
        tool_parts::styleText(number, QFont::DemiBold);
        steps->addWidget(number, i, 0, Qt::AlignTop);
        steps->addWidget(tool_parts::text(startSteps[i], false, true), i, 1);
    }
    steps->setColumnStretch(1, 1);
    column->addLayout(steps);
    auto *terms = new QPushButton(stockIcon(QStringLiteral("menu_book")), QStringLiteral("Archery terms A-Z"), card);
    terms->setObjectName(QStringLiteral("termsAtoZ"));
    terms->setProperty("variant", QStringLiteral("text"));
    connect(terms, &QPushButton::clicked, this, &ToolsList::openGlossary);
    column->addWidget(terms, 0, Qt::AlignRight);
    return card;
}

namespace {

// The page a tool opens.
QWidget *pageOf(Tool tool, ServiceRegistry &services)
{
    const PageBuilders &pages = PageBuilders::of(services);
    const auto active = services.get<ArcherRepository>().active();
    // Empty both when there is no active archer and when that archer has no active bow. The spine
    // selector and tuning pages receive this value as it is, so they have to cope with the empty
    // case.
    const std::optional<qint64> bowId = active ? active->activeBowId : std::nullopt;
    // Each case creates a new page without a parent, and the caller takes it over. Nothing is
    // cached, so opening a tool twice gives two separate pages.
    switch (tool) {
    case Tool::sightTape: return new SightTapeScreen(services);
    case Tool::chronograph: return new ChronoScreen(services);
    case Tool::energy: return makeArrowEnergyPage(services);
    case Tool::spine: return makeSpineSelectorPage(services, services.get<ProfileRepository>().bowById(bowId));
    case Tool::sightMarkLog: return pages.makeSightMarkLog();
    case Tool::wind: return makeWindWeatherPage(services);
    case Tool::tuning: return pages.makeTuning(bowId);
    case Tool::odometer: return pages.makeBowOdometer();
    case Tool::builder: return makeArrowBuildPage(services, std::nullopt, std::nullopt, false);
    case Tool::consistency: return pages.makeArrowConsistency();
    case Tool::delayReplay: return pages.makeDelayReplay();
    case Tool::handicap: return makeHandicapPage();
    case Tool::broadhead: return pages.makeBroadheadCheck();
    case Tool::printable: return makePrintableSheetsPage(services);
    case Tool::costs: return makeEquipmentCostPage(services);
    case Tool::level: return pages.makeLevel();
    }
    return nullptr;
}

// Turns tools into tiles in the given order. The tiles have no parent yet; the list or section
// they are placed in takes them. The list argument serves only for its palette, and open is copied
// into each tile.
QList<QWidget *> tilesOf(const QList<Tool> &tools, bool hints, bool hasBow, ServiceRegistry &services,
                         QWidget *list, const std::function<void(QWidget *)> &open)
{
    QList<QWidget *> out;
    for (Tool tool : tools) {
        const TileText t = textOf(tool);
        ToolTile::Options o;
        o.icon = t.icon;
        o.title = t.title;
        o.subtitle = hints ? t.hintSubtitle : t.subtitle;
        if (tool == Tool::spine)
            o.leading = new ArrowIcon(24, list->palette().color(QPalette::PlaceholderText));
        // For a tool that uses the bow, the need line depends on two flags. Without a bow it is
        // bowMissing in either mode, marked as missing; with a bow it is bowThere in hint mode and
        // absent otherwise. The other tools show their own note, in hint mode only, and are never
        // marked as missing.
        if (t.usesBow) {
            o.missing = !hasBow;
            if (hints || !hasBow)
                o.need = hasBow ? bowThere : bowMissing;
        } else if (hints && t.hintNote) {
            o.need = t.hintNote;
        }
        ServiceRegistry *registry = &services;
        // Captures by value, since the loop variables are gone by the time of a tap. The page is
        // made inside the callback and not here, so it sees the archer and bow that are active at
        // that moment, and building the list creates no pages.
        o.onTap = [tool, registry, open] {
            if (QWidget *page = pageOf(tool, *registry))
                open(page);
        };
        out.append(new ToolTile(o));
    }
    return out;
}

} // namespace

QList<QWidget *> ToolsList::ballistics(bool hints, bool hasBow)
{
    // Built in steps to keep the order fixed in both modes. With hints: sight tape, chronograph,
    // spine, wind. Without: the same four, with energy before spine and the sight-mark log before
    // wind, six in all.
    QList<Tool> tools{Tool::sightTape, Tool::chronograph};
    if (!hints)
        tools << Tool::energy;
    tools << Tool::spine;
    if (!hints)
        tools << Tool::sightMarkLog;
    tools << Tool::wind;
    return tilesOf(tools, hints, hasBow, _services, this, [this](QWidget *page) { open(page); });
}

QList<QWidget *> ToolsList::bowWork(bool hints, bool hasBow)
{
    // Five tools with hints, ten without. Together with ballistics() that makes 9 or 16, and the 7
    // from moreTools() bring hint mode up to 16 too, so each tool appears once in either mode.
    QList<Tool> tools{Tool::tuning, Tool::printable, Tool::builder};
    if (!hints)
        tools << Tool::broadhead << Tool::handicap;
    // Delay replay stands here in both modes; the level follows it.
    tools << Tool::delayReplay << Tool::level;
    if (!hints)
        tools << Tool::consistency << Tool::odometer << Tool::costs;
    return tilesOf(tools, hints, hasBow, _services, this, [this](QWidget *page) { open(page); });
}

QList<QWidget *> ToolsList::moreTools(bool hasBow)
{
    // These are exactly the tools that ballistics() and bowWork() leave out when hints are on, so
    // the three lists have to change together. The hints argument is a plain true because
    // rebuild() calls this in hint mode only.
    return tilesOf({Tool::energy, Tool::sightMarkLog, Tool::broadhead, Tool::handicap, Tool::consistency,
                    Tool::odometer, Tool::costs},
                   true, hasBow, _services, this, [this](QWidget *page) { open(page); });
}

// ---- ToolsScreen

ToolsScreen::ToolsScreen(ServiceRegistry &services, QWidget *parent)
    : MasterDetail(new ToolsList(services), [registry = &services] { return new SightTapeScreen(*registry); }, parent,
                   1000, 400)
{
    // The cast relies on master() returning the ToolsList that was given to the base constructor
    // above.
    _list = static_cast<ToolsList *>(master());
}
