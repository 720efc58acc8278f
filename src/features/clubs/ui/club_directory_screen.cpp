/*
 * Shows the searchable directory page and keeps it in step with the repositories. The search
 * field, kind buttons and distance chip each store their value in a member and call redraw(),
 * which recomputes the whole page from that state: home position, chip, list, spinner, error and
 * empty text. Changes in the repositories lead to the same redraw(), but queued, so that a burst
 * causes one pass. The home position comes from the active archer's location and may arrive later
 * through a lookup, which then redraws again. List rows are positions in the filtered model, not
 * in the directory.
 */
#include "features/clubs/ui/club_directory_screen.h"

#include "cloud/club_repository.h"
#include "data/archer_repository.h"
#include "data/event_repository.h"
#include "features/clubs/ui/club_details_sheet.h"
#include "features/clubs/ui/club_editor.h"
#include "features/clubs/ui/club_list_view.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/brand_app_bar.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/page_builders.h"
#include "widgets/progress_ring.h"
#include "widgets/run_state.h"
#include "widgets/typed_input.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace profiles;

namespace {

QLabel *wrapped(const QString &text, const char *role)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    setStyleRole(label, role);
    return label;
}

} // namespace

ClubDirectoryScreen::ClubDirectoryScreen(ServiceRegistry &services, QWidget *parent)
    : QWidget(parent), _services(services)
{
    setObjectName(QStringLiteral("ClubDirectoryScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *add = new QToolButton;
    add->setText(QStringLiteral("+"));
    add->setToolTip(QStringLiteral("Add"));
    add->setAccessibleName(QStringLiteral("Add"));
    add->setIcon(stockIcon(QStringLiteral("add")));
    add->setAutoRaise(true);
    // No entry is passed, which makes the editor start a new one.
    connect(add, &QToolButton::clicked, this, [this] { editClub(this, _services, std::nullopt); });
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Clubs & pro shops");
    bar.icon = QStringLiteral("place");
    bar.showBackAtRoot = true;
    bar.actions = {add};
    column->addWidget(new BrandAppBar(bar));

    auto *header = new QWidget;
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 8, 16, 8);
    headerColumn->setSpacing(10);
    headerColumn->addWidget(
        wrapped(QStringLiteral("Clubs, ranges and pro shops for archers -- add yours if it's not here yet."), "muted"));
    _search = new QLineEdit;
    _search->setPlaceholderText(QStringLiteral("Search by name or location"));
    _search->addAction(stockIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    _search->setClearButtonEnabled(true);
    markInputKept(_search);
    connect(_search, &QLineEdit::textChanged, this, &ClubDirectoryScreen::setQuery);
    headerColumn->addWidget(_search);
    // The button's index is cast straight to KindFilter, so the order of the labels must match the
    // enum: 0 all, 1 clubs, 2 shops.
    headerColumn->addWidget(segmentRow({QStringLiteral("All"), QStringLiteral("Clubs"), QStringLiteral("Pro shops")}, 0,
                                       [this](int index) { setKindFilter(clubs::KindFilter(index)); }));
    // Starts empty. redraw() creates, replaces and removes the chip in it, as its label depends on
    // the archer and on the lookup.
    _chipRow = new QWidget;
    auto *chipLayout = new QHBoxLayout(_chipRow);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    headerColumn->addWidget(_chipRow);
    _spinner = new ProgressRing(nullptr, 28);
    headerColumn->addWidget(_spinner, 0, Qt::AlignHCenter);
    _errorRow = new QWidget;
    auto *errorLayout = new QHBoxLayout(_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    _errorLabel = wrapped(QString(), "alertText");
    _retry = textButton(QStringLiteral("Try again"));
    // The run state is attached to the button, and redraw() finds it again with
    // RunState::of(_retry) to show a running load.
    connect(new RunState(_retry), &RunState::run, this, &ClubDirectoryScreen::reload);
    errorLayout->addWidget(_errorLabel, 1);
    errorLayout->addWidget(_retry);
    headerColumn->addWidget(_errorRow);
    _empty = wrapped(QString(), "muted");
    headerColumn->addWidget(_empty);
    column->addWidget(header);

    _model = new ClubListModel(this);
    ClubListModel::Marks marks;
    // Three answers are possible: no value when there is no active archer with an id, so no star
    // state exists, and otherwise true or false. An entry without an id counts as not starred.
    marks.starred = [this](const ArcheryClub &club) -> std::optional<bool> {
        const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
        if (!archer || !archer->id)
            return std::nullopt;
        return club.id && _services.get<ArcherRepository>().isPreferredClub(*archer->id, *club.id);
    };
    // Both marks ask the repositories when called and store nothing, so they give the current
    // state each time.
    marks.owned = [this](const ArcheryClub &club) { return _services.get<ClubRepository>().ownedByMe(club); };
    _model->setMarks(std::move(marks));
    _list = new QListView;
    _list->setObjectName(QStringLiteral("clubList"));
    _list->setModel(_model);
    _delegate = new ClubCardDelegate(_list);
    _list->setItemDelegate(_delegate);
    // The view measures one item and uses that size for the rest, which keeps a long list quick
    // but requires the delegate to give every card the same height.
    _list->setUniformItemSizes(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setMouseTracking(true);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows open through the click and activated signals below, so the view needs no selection of
    // its own.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setContentsMargins(16, 0, 16, 16);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(_delegate, &ClubCardDelegate::cardClicked, this, &ClubDirectoryScreen::openEntry);
    connect(_delegate, &ClubCardDelegate::starClicked, this, &ClubDirectoryScreen::toggleStar);
    // Covers the view's own activation, such as the Enter key, next to the delegate's clicks.
    connect(_list, &QListView::activated, this, [this](const QModelIndex &index) { openEntry(index.row()); });
    column->addWidget(_list, 1);

    for (const QKeySequence &keys : {QKeySequence(QKeySequence::Refresh), QKeySequence(Qt::Key_F5)}) {
        auto *refresh = new QShortcut(keys, this);
        refresh->setContext(Qt::WidgetWithChildrenShortcut);
        connect(refresh, &QShortcut::activated, this, &ClubDirectoryScreen::reload);
    }

    // Collects changes: the first one sets the flag and starts a zero timer, and further ones
    // return early until redraw() clears it. Three signals in one turn of the event loop thus cost
    // one redraw. The timer is bound to this page and does not fire after its destruction.
    const auto queue = [this] {
        if (_redrawQueued)
            return;
        _redrawQueued = true;
        QTimer::singleShot(0, this, &ClubDirectoryScreen::redraw);
    };
    connect(&services.get<ClubRepository>(), &ClubRepository::changed, this, queue);
    connect(&services.get<ArcherRepository>(), &ArcherRepository::changed, this, queue);
    // The event repository is optional here, while the other two are required. Without it no place
    // can be looked up, which _resolveHome() allows for.
    if (auto *events = services.find<EventRepository>())
        connect(events, &EventRepository::changed, this, queue);
    reload();
    // Called directly and not queued, so the chip, list and texts have their first state before
    // the constructor returns.
    redraw();
}

void ClubDirectoryScreen::reload()
{
    _services.get<ClubRepository>().load();
}

void ClubDirectoryScreen::setQuery(const QString &query)
{
    // Ends the loop between field and member. Called from code, setText() below emits textChanged
    // and enters here a second time, but _query already holds the text and the second call
    // returns, leaving a single redraw.
    if (_query == query)
        return;
    _query = query;
    if (_search->text() != query)
        _search->setText(query);
    redraw();
}

void ClubDirectoryScreen::setKindFilter(clubs::KindFilter kind)
{
    _kind = kind;
    redraw();
}

void ClubDirectoryScreen::setNearOnly(bool on)
{
    _nearOnly = on;
    redraw();
}

bool ClubDirectoryScreen::spinnerShown() const
{
    // isHidden() reports the page's own setting, while isVisible() would be false as long as the
    // window is not shown. The two getters below rely on the same.
    return !_spinner->isHidden();
}

QString ClubDirectoryScreen::emptyText() const
{
    return _empty->isHidden() ? QString() : _empty->text();
}

std::optional<QString> ClubDirectoryScreen::errorText() const
{
    if (_errorRow->isHidden())
        return std::nullopt;
    return _errorLabel->text();
}

void ClubDirectoryScreen::_resolveHome()
{
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    if (!archer)
        return;
    const QString location = archer->location;
    // redraw() calls this on each pass, so the last place is remembered and one place is looked up
    // once. A lookup that failed is not repeated until the location changes.
    if (_homePlace == location)
        return;
    _homePlace = location;
    auto *events = _services.find<EventRepository>();
    // Coordinates the repository already has are used at once and save the lookup.
    _home = events ? events->coordsFor(location) : std::nullopt;
    // Read from the top: known coordinates or a blank location need no lookup and count as found,
    // with a blank one getting no chip in redraw(). Otherwise a lookup starts if there is a
    // repository to ask, and without one the state is noAnswer.
    _lookup = _home || location.trimmed().isEmpty() ? clubs::HomeLookup::found
              : events                              ? clubs::HomeLookup::lookingUp
                                                    : clubs::HomeLookup::noAnswer;
    if (_lookup != clubs::HomeLookup::lookingUp)
        return;
    QPointer<ClubDirectoryScreen> self(this);
    events->resolvePlace(location, [self, events, location](std::optional<LatLon> position) {
        // The answer can arrive after the page has gone or after the archer's location has
        // changed. An answer for an earlier place must not overwrite the position of the current
        // one.
        if (!self || self->_homePlace != location)
            return;
        self->_home = position;
        // Without a position, the repository tells a place that does not exist from a request that
        // got no reply; the chip words the two differently.
        self->_lookup = position                          ? clubs::HomeLookup::found
                        : events->placeUnanswered(location) ? clubs::HomeLookup::noAnswer
                                                            : clubs::HomeLookup::notFound;
        self->redraw();
    });
}

void ClubDirectoryScreen::redraw()
{
    // Cleared first, so a change signalled during this pass queues another one and is not lost.
    _redrawQueued = false;
    // Must come before the chip and the query, since both read the _home and _lookup it sets.
    _resolveHome();
    const ClubRepository &directory = _services.get<ClubRepository>();
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    const int radius = archer ? archer->eventRadiusMiles : 0;

    // The chip needs a place and a radius above 0. Without an active archer the radius is 0, so
    // the distance filter is off as well.
    const bool offerChip = archer && !archer->location.trimmed().isEmpty() && radius > 0;
    const QString chipText = offerChip ? clubs::nearChipLabel(radius, archer->location, _lookup) : QString();
    if (!offerChip && _chip) {
        delete _chip;
        // The null pointer matters: the tests below and the next pass use it to tell that there is
        // no chip.
        _chip = nullptr;
    } else if (offerChip && (!_chip || _chip->text() != chipText)) {
        // The chip is replaced whenever its label differs, for example after a new radius or when
        // a lookup ends without a result. Deleting a null pointer does nothing, so the first chip
        // takes the same path.
        delete _chip;
        _chip = new QPushButton(chipText);
        _chip->setObjectName(QStringLiteral("nearChip"));
        _chip->setIcon(stockIcon(QStringLiteral("place")));
        _chip->setCheckable(true);
        setButtonVariant(_chip, "chip");
        connect(_chip, &QPushButton::toggled, this, &ClubDirectoryScreen::setNearOnly);
        _chipRow->layout()->addWidget(_chip);
        _chipRow->layout()->setAlignment(_chip, Qt::AlignLeft);
    }
    // A place that could not be found filters nothing: the chip offers no filter then.
    if (_chip)
        _chip->setEnabled(_lookup == clubs::HomeLookup::found || _lookup == clubs::HomeLookup::lookingUp);
    // A newly made chip starts unchecked while _nearOnly may be on, so the member is copied back.
    // Signals are blocked because toggled would call setNearOnly() and start a redraw inside this
    // one.
    if (_chip && _chip->isChecked() != _nearOnly) {
        const QSignalBlocker block(_chip);
        _chip->setChecked(_nearOnly);
    }
    _chipRow->setVisible(offerChip);

    clubs::DirectoryQuery query;
    query.query = _query;
    query.kind = _kind;
    // May be on while the home is still being looked up. visibleClubs() ignores it without a home,
    // so the full list shows until the position arrives.
    query.nearOnly = _nearOnly;
    query.home = _home;
    query.radiusMiles = radius;
    const QList<ArcheryClub> &all = directory.clubs();
    std::vector<clubs::Listing> listings = clubs::visibleClubs(all, query);
    // Read before the next line moves the listings away.
    const bool nothing = listings.empty();
    // List and listings go in together, because each listing is an index into exactly this list.
    _model->setListings(all, std::move(listings));

    // Shown only while there is nothing to list yet; a reload over existing entries leaves them in
    // view without a spinner.
    _spinner->setVisible(directory.loading() && all.isEmpty());
    _errorRow->setVisible(directory.error().has_value());
    _errorLabel->setText(directory.error().value_or(QString()));
    RunState::of(_retry)->setRunning(directory.loading());
    // A running load or an error has its own display, so an empty result is explained only when
    // neither applies.
    const bool showEmpty = !directory.loading() && nothing && !directory.error();
    // An empty directory and a filter that lets nothing through need different advice, so the text
    // depends on the full list and not on the filtered one.
    _empty->setText(all.isEmpty() ? QString::fromLatin1(clubs::emptyDirectoryText)
                                  : QString::fromLatin1(clubs::nothingMatchesText));
    _empty->setVisible(showEmpty);
}

void ClubDirectoryScreen::openEntry(int row)
{
    // The row comes from a signal, so it is checked against the model's current size before the
    // entry is read.
    if (row < 0 || row >= _model->rowCount())
        return;
    showClubDetailsSheet(this, _services, _model->club(row));
}

void ClubDirectoryScreen::toggleStar(int row)
{
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    const ArcheryClub &club = _model->club(row);
    // A star links an archer's id to a club's id, so nothing can be stored unless both exist.
    if (!archer || !archer->id || !club.id)
        return;
    try {
        // Nothing is redrawn here; the page follows the repository's changed signal, so after an
        // exception the star simply remains as it was.
        _services.get<ArcherRepository>().togglePreferredClub(*archer->id, *club.id);
    } catch (const std::exception &) {
        // The star keeps its state; the page reports nothing.
    }
}

void registerClubPages(ServiceRegistry &registry)
{
    ServiceRegistry *services = &registry;
    // The builder makes a new page on each call, without a parent, so whoever calls it takes over
    // the page. It keeps a pointer to the registry, which must outlive the builder and its pages.
    registry.get<PageBuilders>().clubDirectoryScreen = [services] { return new ClubDirectoryScreen(*services); };
}
