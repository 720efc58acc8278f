/*
 * Builds the ordered widgets of the Home page's events side from one input. Each item is requested
 * with a text that describes what it shows and a maker for when no kept widget matches, so
 * whatever can change in an item must be part of its text, or an outdated widget stays in use.
 * Rows also carry a key that names their event or reminder apart from their look, which lets the
 * page find the same row after a rebuild. The listing state decides whether the column ends early
 * with a note or goes on to the rows.
 */
#include "features/home/ui/home_events_column.h"

#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "features/home/ui/date_badge.h"
#include "widgets/kept_widgets.h"
#include "features/home/ui/marked_event_card.h"
#include "features/home/ui/month_calendar.h"
#include "features/profiles/ui/profile_widgets.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/box_layouts.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/progress_ring.h"
#include "widgets/run_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives an empty name both for a reminder without a bow and for a bow the store no longer has.
QString bowName(const ProfileRepository &profiles, const MaintenanceReminder &reminder)
{
    if (!reminder.bowId)
        return {};
    const std::optional<BowProfile> bow = profiles.bowById(reminder.bowId);
    return bow ? bow->name : QString();
}

// Which event or reminder a row stands for, whatever else of it changed.
QString eventKey(const ArcheryEvent &event)
{
    // The separator keeps neighbouring parts apart, so "ab" + "c" and "a" + "bc" give different
    // keys. An event without an id leaves its part empty and is told apart by source, title and
    // start. A new location keeps the key; a new start time changes it.
    return QStringList{QStringLiteral("event"), event.id ? QString::number(*event.id) : QString(), event.source,
                       event.title, QString::number(event.startDate.toMSecsSinceEpoch())}
        .join(QChar(0x1f));
}

QString reminderKey(const MaintenanceReminder &reminder)
{
    // The due date is left out on purpose of the key's stability: a reminder moved to its next
    // date is still the same row. The leading word keeps reminder 3 apart from event 3.
    return QStringList{QStringLiteral("reminder"), reminder.id ? QString::number(*reminder.id) : QString(),
                       reminder.uuid.value_or(QString())}
        .join(QChar(0x1f));
}

QPushButton *doneButton(const MaintenanceReminder &reminder, const EventsColumnActions &actions)
{
    auto *done = profiles::textButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("reminderDone"));
    // Holds copies of the reminder and the callback, as the button outlives the build that made
    // it. The button passes itself along so that the page can note which control was pressed.
    QObject::connect(done, &QPushButton::clicked, done, [reminder, run = actions.markDone, done] {
        if (run)
            run(reminder, done);
    });
    return done;
}

// Returns a handler that owns its copies, usable after the arguments are gone. Without a callback
// the tap does nothing.
std::function<void()> openingReminder(const MaintenanceReminder &reminder, const EventsColumnActions &actions)
{
    return [reminder, run = actions.openReminder] {
        if (run)
            run(reminder);
    };
}

// A due reminder in "Your events": error-container colours when overdue.
QWidget *reminderCard(const MaintenanceReminder &reminder, const EventsColumnInput &in, const QString &bowName,
                      const EventsColumnActions &actions)
{
    const bool late = home::overdue(reminder, in.today);
    // These colours are fixed into the card when it is made and are not part of its text. After a
    // theme switch the kept widgets must therefore be forgotten, or the card would come back in
    // the old colours.
    const ColorScheme s = currentScheme();
    const QColor fill = QColor::fromRgba(late ? s.errorContainer : s.secondaryContainer);
    const QColor ink = QColor::fromRgba(late ? s.onErrorContainer : s.onSecondaryContainer);

    auto *icon = new QWidget;
    icon->setFixedSize(36, 36);
    // The icon reverses the card's colours: a disc in the text colour with the glyph in the card's
    // fill. Half of 36 as radius makes the circle, and the 8 px margins leave 20 px for the glyph.
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(ink.name()));
    auto *iconRow = new QHBoxLayout(icon);
    iconRow->setContentsMargins(8, 8, 8, 8);
    iconRow->addWidget(new StockIconBox(QStringLiteral("build"), 20, fill));

    auto *card = new profiles::CardRow(icon, reminder.title,
                                       home::reminderCardSubtitle(reminder, in.today, bowName),
                                       doneButton(reminder, actions), openingReminder(reminder, actions));
    card->setObjectName(QStringLiteral("reminderCard"));
    // In a Qt style sheet the "::" of a namespaced class is written "--".
    card->setStyleSheet(QStringLiteral("profiles--CardRow { background: %1; border: none; border-radius: 12px; }")
                            .arg(fill.name()));
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, fill);
    card->setPalette(palette);
    for (QLabel *label : {card->titleLabel(), card->subtitleLabel()}) {
        // An invalid QVariant removes the dynamic property, so a style rule tied to the role does
        // not compete with the colour set next.
        label->setProperty("role", QVariant());
        label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
    }
    card->subtitleLabel()->setObjectName(QStringLiteral("reminderDue"));
    // Moving the focus and the scroll position over to a rebuilt card depends on this key.
    card->setProperty(homeRowKey, reminderKey(reminder));
    return card;
}

QWidget *busyRow(const QString &text)
{
    auto *row = hbox({new ProgressRing(nullptr, 16), styledText(text, "muted", 0.9)}, 10);
    row->setContentsMargins(0, 4, 0, 4);
    return row;
}

QWidget *eventRow(const ArcheryEvent &event, bool marked, const QString &subtitle, const EventsColumnActions &actions)
{
    auto *star = new QToolButton;
    star->setObjectName(QStringLiteral("eventStar"));
    star->setAutoRaise(true);
    star->setIcon(marked ? stockIcon(QStringLiteral("star"), &ColorScheme::secondary)
                         : stockIcon(QStringLiteral("star_outlined"), &ColorScheme::onSurfaceVariant));
    star->setIconSize(QSize(22, 22));
    star->setToolTip(marked ? QStringLiteral("Unmark") : QStringLiteral("I'm going"));
    // The button shows an icon only, so the tooltip also serves as its accessible name. It names
    // what a press would do, not the present state.
    star->setAccessibleName(star->toolTip());
    star->setCursor(Qt::PointingHandCursor);
    // The event is copied, so a row must be made anew when its event changes; eventText takes care
    // of that.
    QObject::connect(star, &QToolButton::clicked, star, [event, run = actions.toggleMark, star] {
        if (run)
            run(event, star);
    });
    auto *row = new profiles::CardRow(new DateBadge(event.startDate.date(), marked, home::kindIcon(event.kind)),
                                      event.title, subtitle, star,
                                      [event, run = actions.openEvent] {
                                          if (run)
                                              run(event);
                                      });
    row->setObjectName(QStringLiteral("eventRow"));
    row->setAccessibleName(event.title);
    row->setProperty(homeRowKey, eventKey(event));
    return row;
}

// The texts that name what an item shows and holds, for taking it over into the next build.
QString fields(std::initializer_list<QString> parts)
{
    // Every part ends with a separator, the last one too, so an empty part still counts: {"a", ""}
    // and {"a"} differ.
    QString text;
    for (const QString &part : parts) {
        text += part;
        text += QChar(0x1f);
    }
    return text;
}

// A missing date gives an empty part, which no timestamp can equal.
QString stamp(const std::optional<QDateTime> &at)
{
    return at ? QString::number(at->toMSecsSinceEpoch()) : QString();
}

QString number(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QString();
}

// Covers more than the row displays, because the handlers pass the whole event on. A field that a
// row shows or a handler needs has to be listed here, or a kept row would hand over old data.
QString eventText(const ArcheryEvent &event)
{
    return fields({number(event.id), event.source, event.series, event.title, stamp(event.startDate),
                   stamp(event.endDate), event.location, event.url, event.kind});
}

// The timestamps belong here although no card shows them: Done and open act on the copy held by
// the row, so a reminder stored again must lead to a new row with the newer copy.
QString reminderText(const MaintenanceReminder &reminder)
{
    return fields({number(reminder.id), reminder.title, number(reminder.bowId), QString::number(reminder.intervalDays),
                   stamp(reminder.nextDate), stamp(reminder.lastDone), reminder.notes, reminder.uuid.value_or(QString()),
                   stamp(reminder.updatedAt), stamp(reminder.deletedAt), reminder.category});
}

QString calendarText(const CalendarMonth &month)
{
    // The month's first day, then five digits for each day: a day that is today, has events and
    // nothing else adds 10100. Thirty days take 150 digits.
    QString text = month.first.toString(Qt::ISODate);
    text.reserve(text.size() + month.days.size() * 5);
    for (const CalendarDay &day : month.days)
        for (const bool flag : {day.today, day.selected, day.hasEvents, day.marked, day.hasReminder})
            text += flag ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

} // namespace

std::vector<QWidget *> buildEventsColumn(const EventsColumnInput &in, const QDate &monthShown,
                                         const ProfileRepository &profiles, const EventsColumnActions &actions,
                                         std::optional<QDate> calendarFocus, KeptWidgets &kept)
{
    std::vector<QWidget *> items;
    // The makers below capture local variables by reference, so they must run inside this call and
    // not be stored for later.
    const auto add = [&items, &kept](const QString &text, const std::function<QWidget *()> &make) {
        items.push_back(kept.take(text, make));
    };
    // The wording is part of the text, so a note that says something new is a new widget.
    const auto note = [&add](const QString &name, const QString &text) {
        add(fields({QStringLiteral("note"), name, text}), [name, text] {
            auto *note = new SectionNote(text);
            note->setObjectName(name);
            return note;
        });
    };
    const auto busy = [&add](const QString &text) {
        add(fields({QStringLiteral("busy"), text}), [text] { return busyRow(text); });
    };

    const QList<MaintenanceReminder> due = in.reminders.upcoming(14);
    const QList<MarkedEventItem> marked = home::markedCards(in.events, in.today);
    // The heading appears only when at least one card will follow it.
    if (!due.isEmpty() || !marked.isEmpty()) {
        add(QStringLiteral("yourEvents"), [] { return new SectionHeader(QStringLiteral("Your events")); });
        for (const MaintenanceReminder &reminder : due) {
            const QString bow = bowName(profiles, reminder);
            // The current day is included because the subtitle depends on it: at a change of day
            // the card is remade even if the reminder stayed the same.
            add(fields({QStringLiteral("reminderCard"), reminderText(reminder), bow,
                        QString::number(home::overdue(reminder, in.today)), in.today.toString(Qt::ISODate)}),
                [&] { return reminderCard(reminder, in, bow, actions); });
        }
        for (const MarkedEventItem &card : marked)
            add(fields({QStringLiteral("markedCard"), eventText(card.event), QString::number(card.reminderDue),
                        in.today.toString(Qt::ISODate)}),
                [&] {
                    return new MarkedEventCard(card.event, card.reminderDue, in.today, [event = card.event, actions] {
                        if (actions.openEvent)
                            actions.openEvent(event);
                    });
                });
    }

    // The header is made once: its Refresh stays the same control through a refresh, so
    // that it keeps the keys.
    add(QStringLiteral("upcomingHeader"), [&] {
        auto *refresh = profiles::textButton(QStringLiteral("Refresh"));
        refresh->setObjectName(QStringLiteral("refreshEvents"));
        refresh->setIcon(stockIcon(QStringLiteral("refresh"), QPalette::Highlight));
        refresh->setIconSize(QSize(16, 16));
        auto *run = new RunState(refresh, actions.timers);
        // The header is kept from build to build, so this first callback stays in use. It must
        // remain valid for as long as the button lives.
        QObject::connect(run, &RunState::run, refresh, [go = actions.refresh] {
            if (go)
                go();
        });
        return new SectionHeader(QStringLiteral("Upcoming events"), refresh);
    });
    // Set in each build and outside the maker, since the header's text says nothing of a running
    // refresh. It has to follow the header's add directly, because it looks in the last item.
    if (RunState *run = RunState::of(items.back()->findChild<QPushButton *>(QStringLiteral("refreshEvents"))))
        run->setRunning(in.events.refreshing());

    const CalendarMonth month = home::calendar(in, monthShown);
    add(fields({QStringLiteral("calendar"), calendarText(month)}), [&] {
        MonthCalendar::Handlers handlers{actions.showMonth, actions.tapDay, actions.focusDay};
        auto *calendar = new MonthCalendar(month, handlers);
        // Applies only to a newly made calendar, and only within the month shown: a focus day of
        // 31 March is ignored while April is displayed.
        if (calendarFocus && calendarFocus->year() == monthShown.year()
            && calendarFocus->month() == monthShown.month())
            calendar->grid()->setFocusDay(*calendarFocus);
        return calendar;
    });

    const QString radiusText = home::radiusLine(in.radiusMiles, in.home, in.location, in.place);
    const bool retry = home::offersPlaceRetry(in.radiusMiles, in.home, in.location, in.place);
    add(fields({QStringLiteral("radiusLine"), radiusText, QString::number(retry)}), [&] {
        auto *radius = styledText(radiusText, "muted", 0.85);
        // The line is built from location and place texts, so characters such as "<" must show as
        // they are and not act as markup.
        radius->setTextFormat(Qt::PlainText);
        radius->setObjectName(QStringLiteral("radiusLine"));
        radius->setContentsMargins(4, 4, 4, 4);
        // The cast gives both returns of the lambda the same type.
        if (!retry)
            return static_cast<QWidget *>(radius);
        auto *again = profiles::textButton(QStringLiteral("Retry"));
        again->setObjectName(QStringLiteral("retryPlace"));
        again->setIcon(stockIcon(QStringLiteral("refresh"), QPalette::Highlight));
        again->setIconSize(QSize(16, 16));
        again->setToolTip(QStringLiteral("Look the location up again"));
        QObject::connect(again, &QPushButton::clicked, again, [run = actions.retryPlace] {
            if (run)
                run();
        });
        auto *row = hbox({radius, again}, 4);
        // The text takes the spare width and Retry keeps its own. The cast relies on hbox using a
        // box layout.
        static_cast<QBoxLayout *>(row->layout())->setStretch(0, 1);
        row->setObjectName(QStringLiteral("radiusRow"));
        return row;
    });

    switch (home::listing(in)) {
    case Listing::error: {
        // Read without a check: the listing may be `error` only while the store holds an error.
        const QString error = *in.events.error();
        add(fields({QStringLiteral("eventsError"), error}), [&] {
            auto *label = styledText(error, "alertText", 0.9);
            label->setObjectName(QStringLiteral("eventsError"));
            return label;
        });
        return items;
    }
    case Listing::loading:
        busy(QStringLiteral("Loading this season's tournament schedules…"));
        return items;
    case Listing::note:
        note(QStringLiteral("eventsNote"), home::noEventsNote(in.events.lastRefresh(), in.events.sourceErrors()));
        return items;
    case Listing::finding:
        busy(QStringLiteral("Finding events near you…"));
        return items;
    // The one case that goes on to the rows; the others have returned, without rows or an updated
    // line.
    case Listing::list: break;
    }

    const QList<ArcheryEvent> shown = home::shownEvents(in);
    const bool unfiltered = home::unfiltered(in);
    if (unfiltered)
        note(QStringLiteral("unfilteredNote"), home::unfilteredNote());
    // Can stand below the unfiltered note. Maintenance rows may still follow, as only events are
    // counted here.
    if (shown.isEmpty())
        note(QStringLiteral("eventsNote"), home::nothingShownNote(in.radiusMiles, in.selectedDay, unfiltered));
    // A reminder can appear here and as a card under "Your events" with the same key. Only the
    // object names, maintenanceRow and reminderCard, tell the two apart when the page looks for a
    // row.
    for (const MaintenanceReminder &reminder : home::maintenanceRows(in.reminders, in.selectedDay)) {
        const QString bow = bowName(profiles, reminder);
        add(fields({QStringLiteral("maintenanceRow"), reminderText(reminder), bow}), [&] {
            auto *row = new profiles::CardRow(new DateBadge(reminder.nextDate.date(), false, QStringLiteral("build")),
                                              reminder.title, home::maintenanceSubtitle(reminder, bow),
                                              doneButton(reminder, actions), openingReminder(reminder, actions));
            row->setObjectName(QStringLiteral("maintenanceRow"));
            row->setProperty(homeRowKey, reminderKey(reminder));
            return row;
        });
    }
    for (const ArcheryEvent &event : shown) {
        const bool isMarked = in.events.isMarked(event);
        const QString subtitle = home::eventSubtitle(in.events, event, in.home);
        // The mark and the subtitle do not come from the event itself, so they are added to its
        // text. Marking an event thus gives a new row with a new star and badge, under the same
        // key.
        add(fields({QStringLiteral("eventRow"), eventText(event), QString::number(isMarked), subtitle}),
            [&] { return eventRow(event, isMarked, subtitle, actions); });
    }
    if (const std::optional<QDateTime> updated = in.events.lastRefresh()) {
        const QString text = home::updatedLine(*updated);
        add(fields({QStringLiteral("updatedLine"), text}), [&] {
            auto *line = styledText(text, "muted", 0.85);
            line->setObjectName(QStringLiteral("updatedLine"));
            return line;
        });
    }
    return items;
}
