#pragma once

#include "data/models/archery_event.h"
#include "data/models/event_details.h"
#include "support/coalesced_call.h"

#include <QWidget>

#include <optional>

class AdaptiveSheet;
class EventRepository;
class QVBoxLayout;
class ServiceRegistry;

// One calendar event: dates, place, countdown, the archer's mark and reminder, the
// calendar and sharing actions, and the details read from the event's page. Follows
// the event store: a mark or unmark made anywhere redraws it.
class EventSheet : public QWidget
{
    Q_OBJECT
public:
    EventSheet(ServiceRegistry &services, ArcheryEvent event, QWidget *parent = nullptr);

    const ArcheryEvent &event() const { return _event; }
    bool loading() const { return _loading; }
    std::optional<EventDetails> shownDetails() const;

    // The "Remind me" choice: 1, 3, 7, 14 or 30 days before; nothing when dismissed.
    void chooseReminder(int currentDays);

protected:
    void changeEvent(QEvent *event) override;

private:
    void load();
    void rebuild();
    QWidget *actions(bool marked, int reminderDays);
    QWidget *detailsArea();
    void open(const QString &text);
    void report(bool opened, const QString &message);
    void addToCalendar();
    void shareIcs();

    ServiceRegistry &_services;
    EventRepository &_events;
    ArcheryEvent _event;
    std::optional<EventDetails> _loaded;
    bool _loading = true;
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
    CoalescedCall _rebuild{this, [this] { rebuild(); }};
};

// Opens the sheet over `context` without blocking: a bottom sheet in a narrow window,
// a dialog in a wide one. It closes with `context`.
AdaptiveSheet *showEventSheet(QWidget *context, ServiceRegistry &services, const ArcheryEvent &event);
