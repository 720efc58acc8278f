#include "features/home/ui/home_events_column.h"

#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "features/home/ui/date_badge.h"
#include "features/home/ui/marked_event_card.h"
#include "features/home/ui/month_calendar.h"
#include "features/profiles/ui/profile_widgets.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/box_layouts.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString bowName(const ProfileRepository &profiles, const MaintenanceReminder &reminder)
{
    if (!reminder.bowId)
        return {};
    const std::optional<BowProfile> bow = profiles.bowById(reminder.bowId);
    return bow ? bow->name : QString();
}

QPushButton *doneButton(const MaintenanceReminder &reminder, const EventsColumnActions &actions)
{
    auto *done = profiles::textButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("reminderDone"));
    QObject::connect(done, &QPushButton::clicked, done, [reminder, run = actions.markDone] {
        if (run)
            run(reminder);
    });
    return done;
}

std::function<void()> openingReminder(const MaintenanceReminder &reminder, const EventsColumnActions &actions)
{
    return [reminder, run = actions.openReminder] {
        if (run)
            run(reminder);
    };
}

// A due reminder in "Your events": error-container colours when overdue.
QWidget *reminderCard(const MaintenanceReminder &reminder, const EventsColumnInput &in,
                      const ProfileRepository &profiles, const EventsColumnActions &actions)
{
    const bool late = home::overdue(reminder, in.today);
    const ColorScheme s = currentScheme();
    const QColor fill = QColor::fromRgba(late ? s.errorContainer : s.secondaryContainer);
    const QColor ink = QColor::fromRgba(late ? s.onErrorContainer : s.onSecondaryContainer);

    auto *icon = new QWidget;
    icon->setFixedSize(36, 36);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(ink.name()));
    auto *iconRow = new QHBoxLayout(icon);
    iconRow->setContentsMargins(8, 8, 8, 8);
    iconRow->addWidget(new StockIconBox(QStringLiteral("build"), 20, fill));

    auto *card = new profiles::CardRow(icon, reminder.title,
                                       home::reminderCardSubtitle(reminder, in.today, bowName(profiles, reminder)),
                                       doneButton(reminder, actions), openingReminder(reminder, actions));
    card->setObjectName(QStringLiteral("reminderCard"));
    card->setStyleSheet(QStringLiteral("profiles--CardRow { background: %1; border: none; border-radius: 12px; }")
                            .arg(fill.name()));
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, fill);
    card->setPalette(palette);
    for (QLabel *label : {card->titleLabel(), card->subtitleLabel()}) {
        label->setProperty("role", QVariant());
        label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
    }
    card->subtitleLabel()->setObjectName(QStringLiteral("reminderDue"));
    return card;
}

QWidget *busyRow(const QString &text)
{
    auto *row = hbox({new ProgressRing(nullptr, 16), styledText(text, "muted", 0.9)}, 10);
    row->setContentsMargins(0, 4, 0, 4);
    return row;
}

QWidget *eventRow(const ArcheryEvent &event, const EventsColumnInput &in, const EventsColumnActions &actions)
{
    const bool marked = in.events.isMarked(event);
    const ColorScheme s = currentScheme();
    auto *star = new QToolButton;
    star->setObjectName(QStringLiteral("eventStar"));
    star->setAutoRaise(true);
    star->setIcon(marked ? stockIcon(QStringLiteral("star"), QColor::fromRgba(s.secondary))
                         : stockIcon(QStringLiteral("star_outlined"), QColor::fromRgba(s.onSurfaceVariant)));
    star->setIconSize(QSize(22, 22));
    star->setToolTip(marked ? QStringLiteral("Unmark") : QStringLiteral("I'm going"));
    star->setAccessibleName(star->toolTip());
    star->setCursor(Qt::PointingHandCursor);
    QObject::connect(star, &QToolButton::clicked, star, [event, run = actions.toggleMark] {
        if (run)
            run(event);
    });
    auto *row = new profiles::CardRow(new DateBadge(event.startDate.date(), marked, home::kindIcon(event.kind)),
                                      event.title, home::eventSubtitle(in.events, event, in.home), star,
                                      [event, run = actions.openEvent] {
                                          if (run)
                                              run(event);
                                      });
    row->setObjectName(QStringLiteral("eventRow"));
    row->setAccessibleName(event.title);
    return row;
}

} // namespace

std::vector<QWidget *> buildEventsColumn(const EventsColumnInput &in, const QDate &monthShown,
                                         const ProfileRepository &profiles, const EventsColumnActions &actions,
                                         std::optional<QDate> calendarFocus)
{
    std::vector<QWidget *> items;
    const QList<MaintenanceReminder> due = in.reminders.upcoming(14);
    const QList<MarkedEventItem> marked = home::markedCards(in.events, in.today);
    if (!due.isEmpty() || !marked.isEmpty()) {
        items.push_back(new SectionHeader(QStringLiteral("Your events")));
        for (const MaintenanceReminder &reminder : due)
            items.push_back(reminderCard(reminder, in, profiles, actions));
        for (const MarkedEventItem &card : marked)
            items.push_back(new MarkedEventCard(card.event, card.reminderDue, in.today, [event = card.event, actions] {
                if (actions.openEvent)
                    actions.openEvent(event);
            }));
    }

    QWidget *trailing = nullptr;
    if (in.events.refreshing()) {
        trailing = new ProgressRing(nullptr, 18);
        trailing->setContentsMargins(8, 8, 8, 8);
        trailing->setObjectName(QStringLiteral("refreshing"));
    } else {
        auto *refresh = profiles::textButton(QStringLiteral("Refresh"));
        refresh->setObjectName(QStringLiteral("refreshEvents"));
        refresh->setIcon(stockIcon(QStringLiteral("refresh"), QPalette::Highlight));
        refresh->setIconSize(QSize(16, 16));
        QObject::connect(refresh, &QPushButton::clicked, refresh, [run = actions.refresh] {
            if (run)
                run();
        });
        trailing = refresh;
    }
    items.push_back(new SectionHeader(QStringLiteral("Upcoming events"), trailing));

    MonthCalendar::Handlers handlers{actions.showMonth, actions.tapDay, actions.focusDay};
    auto *calendar = new MonthCalendar(home::calendar(in, monthShown), handlers);
    if (calendarFocus && calendarFocus->year() == monthShown.year() && calendarFocus->month() == monthShown.month())
        calendar->grid()->setFocusDay(*calendarFocus);
    items.push_back(calendar);

    auto *radius = styledText(home::radiusLine(in.radiusMiles, in.home, in.location), "muted", 0.85);
    radius->setTextFormat(Qt::PlainText);
    radius->setObjectName(QStringLiteral("radiusLine"));
    radius->setContentsMargins(4, 4, 4, 4);
    items.push_back(radius);

    switch (home::listing(in)) {
    case Listing::error: {
        auto *error = styledText(*in.events.error(), "alertText", 0.9);
        error->setObjectName(QStringLiteral("eventsError"));
        items.push_back(error);
        return items;
    }
    case Listing::loading:
        items.push_back(busyRow(QStringLiteral("Loading this season's tournament schedules…")));
        return items;
    case Listing::note: {
        auto *note = new SectionNote(home::noEventsNote(in.events.lastRefresh(), in.events.sourceErrors()));
        note->setObjectName(QStringLiteral("eventsNote"));
        items.push_back(note);
        return items;
    }
    case Listing::finding:
        items.push_back(busyRow(QStringLiteral("Finding events near you…")));
        return items;
    case Listing::list: break;
    }

    const QList<ArcheryEvent> shown = home::shownEvents(in);
    if (shown.isEmpty()) {
        auto *note = new SectionNote(home::nothingShownNote(in.radiusMiles, in.selectedDay));
        note->setObjectName(QStringLiteral("eventsNote"));
        items.push_back(note);
    }
    for (const MaintenanceReminder &reminder : home::maintenanceRows(in.reminders, in.selectedDay)) {
        auto *row = new profiles::CardRow(new DateBadge(reminder.nextDate.date(), false, QStringLiteral("build")),
                                          reminder.title, home::maintenanceSubtitle(reminder, bowName(profiles, reminder)),
                                          doneButton(reminder, actions), openingReminder(reminder, actions));
        row->setObjectName(QStringLiteral("maintenanceRow"));
        items.push_back(row);
    }
    for (const ArcheryEvent &event : shown)
        items.push_back(eventRow(event, in, actions));
    if (const std::optional<QDateTime> updated = in.events.lastRefresh()) {
        auto *line = styledText(home::updatedLine(*updated), "muted", 0.85);
        line->setObjectName(QStringLiteral("updatedLine"));
        items.push_back(line);
    }
    return items;
}
