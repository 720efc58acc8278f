/*
 * Shows one event as a sheet whose whole content is built anew when the store changes, the palette
 * changes or the details of the event page arrive. Marking and reminder choices are written to the
 * repository, and its changed signal asks for the rebuild, so the buttons do not update the view
 * themselves. Calendar, mail and share actions go through EventShare with an opener or share sheet
 * taken from the service registry. Dialogs and callbacks can outlast the sheet, which is why
 * guarded pointers and copies are used around them.
 */
#include "features/events/ui/event_sheet.h"

#include "data/event_repository.h"
#include "features/events/event_share.h"
#include "features/events/event_sheet_texts.h"
#include "features/events/reminder_service.h"
#include "features/profiles/ui/profile_widgets.h"
#include "platform/share_sheet.h"
#include "platform/ui/desktop_share_sheet.h"
#include "platform/url_opener.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/box_layouts.h"
#include "widgets/flow_row.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/message_bar.h"
#include "widgets/progress_ring.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The event store's clock, for the calendar file's time stamp.
class StoreClock final : public Clock
{
public:
    explicit StoreClock(const EventRepository &events) : _events(events) {}
    QDateTime now() const override { return _events.now(); }

private:
    // A reference, so a clock must not outlive the repository it was made from.
    const EventRepository &_events;
};

UrlOpener &openerOf(ServiceRegistry &services)
{
    // The fallback is made on first use and lives until the program ends, so the returned
    // reference stays valid; an opener in the registry takes precedence.
    static DesktopUrlOpener desktop;
    UrlOpener *opener = services.find<UrlOpener>();
    return opener ? *opener : desktop;
}

ShareSheet &shareSheetOf(ServiceRegistry &services)
{
    ShareSheet *sheet = services.find<ShareSheet>();
    return sheet ? *sheet : appShareSheet();
}

QPushButton *actionButton(const QString &text, const QString &icon, const char *variant)
{
    auto *button = new QPushButton(text);
    // The text doubles as the object name, by which rebuild finds the same button in the new
    // content. Two buttons with one text would be mixed up there.
    button->setObjectName(text);
    button->setIcon(stockIcon(icon, QPalette::ButtonText));
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    if (variant)
        setButtonVariant(button, variant);
    return button;
}

QLabel *plain(const QString &text, const char *role = nullptr, double scale = 1.0, int weight = -1)
{
    QLabel *label = styledText(text, role, scale, weight);
    // Titles, places and descriptions come from web pages. Without this, QLabel would guess the
    // format and could render markup found in them.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

EventSheet::EventSheet(ServiceRegistry &services, ArcheryEvent event, QWidget *parent)
    : QWidget(parent)
    , _services(services)
    , _events(services.get<EventRepository>())
    , _event(std::move(event))
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("eventSheet"));
    _layout->setContentsMargins(20, 8, 20, 20);
    // Bound to this sheet, so the connection ends with it.
    connect(&_events, &Repository::changed, this, [this] { _rebuild.request(); });
    // Built before the load starts, so there is something to show while the page is read, and the
    // rebuild in the callback finds old content to replace.
    rebuild();
    load();
}

void EventSheet::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The chip's border and icon take their colours from the scheme at build time and would keep
    // the old ones after a theme change.
    if (event->type() == QEvent::PaletteChange)
        _rebuild.request();
}

void EventSheet::load()
{
    QPointer<EventSheet> self(this);
    // The callback is not tied to the sheet's lifetime, so it checks the guarded pointer before it
    // touches a member.
    _events.fetchDetails(_event, [self](EventDetails details) {
        if (!self)
            return;
        self->_loaded = std::move(details);
        // Cleared for empty details too; detailsArea then moves from the progress row to the note
        // that nothing is available.
        self->_loading = false;
        self->rebuild();
    });
}

std::optional<EventDetails> EventSheet::shownDetails() const
{
    // Details can come from two places, those kept with the mark and those just loaded, and the
    // helper picks between them. A marked event can therefore show details before the load ends.
    const std::optional<EventMark> mark = _events.markFor(_event);
    return eventsheet::shownDetails(mark ? mark->details : std::nullopt, _loaded);
}

void EventSheet::rebuild()
{
    // The keys in the old content (or lost with it) go straight to the control built in
    // their place, else to the first control of the new one, before the old one goes.
    QWidget *const old = _content;
    const QWidget *focus = QApplication::focusWidget();
    // The focus is taken over only if the sheet is visible and the focus is in the old content or
    // lost. If another window has it, for example the reminder dialog, it stays there.
    const bool keysHere = old && isVisible() && FocusLanding::keysLostOrInside(old)
                          && (!focus || focus->window() == window());
    // Remembered by name because the widget itself is about to go. Empty when the focus was lost,
    // which later selects the first control.
    const QString keysOn = keysHere && focus && old->isAncestorOf(focus) ? focus->objectName() : QString();
    const ColorScheme s = schemeOf(this);
    const QDate today = _events.now().date();
    const std::optional<EventMark> mark = _events.markFor(_event);
    const std::optional<EventDetails> details = shownDetails();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *title = plain(_event.title, nullptr, 1.4, 600);
    title->setObjectName(QStringLiteral("eventTitle"));
    column->addWidget(title);
    auto *when = plain(_event.series + QStringLiteral(" · ") + eventsheet::when(_event), "muted");
    when->setObjectName(QStringLiteral("eventWhen"));
    column->addWidget(when);

    const QString address = details ? details->address : QString();
    // An address from the details replaces the listing's location; with neither, the row is left
    // out.
    if (!_event.location.isEmpty() || !address.isEmpty()) {
        auto *place = plain(address.isEmpty() ? _event.location : address);
        place->setObjectName(QStringLiteral("eventPlace"));
        column->addWidget(hbox({new StockIconBox(QStringLiteral("place"), 18, &ColorScheme::onSurfaceVariant), place}));
    }

    auto *chip = new QFrame;
    // The style sheet below selects by this name, which keeps the border off the label and icon
    // inside the chip.
    chip->setObjectName(QStringLiteral("eventChip"));
    chip->setStyleSheet(QStringLiteral("#eventChip { border: 1px solid %1; border-radius: 8px; }")
                            .arg(QColor::fromRgba(s.outlineVariant).name()));
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(10, 5, 12, 5);
    chipRow->addWidget(new StockIconBox(mark ? QStringLiteral("bell_ringing") : QStringLiteral("calendar"), 16,
                                        QColor::fromRgba(s.primary)));
    auto *chipText = plain(eventsheet::chip(_event, today, mark ? std::optional<int>(mark->reminderDays) : std::nullopt));
    chipText->setObjectName(QStringLiteral("eventChipText"));
    chipText->setWordWrap(false); // a short line; wrapping would cut it in the chip
    chipRow->addWidget(chipText);
    column->addWidget(chip, 0, Qt::AlignLeft);

    // The 7 given for an unmarked event only fills the argument: actions reads the days just for a
    // marked one.
    column->addWidget(actions(mark.has_value(), mark ? mark->reminderDays : 7));
    column->addWidget(detailsArea());
    column->addStretch(1);
    _content = content;
    _layout->addWidget(content);
    if (old) {
        if (keysHere) {
            // Shown at once because a new child stays hidden until then, and the isVisible test
            // below would reject each control.
            content->show();
            QWidget *to = keysOn.isEmpty() ? nullptr : content->findChild<QWidget *>(keysOn);
            // After a reminder change, "Reminder" is found again and keeps the focus. After
            // "Unmark" there is no button of that name any more, so the first control gets it.
            if (!to || !to->isVisible() || !to->isEnabled())
                to = FocusLanding::firstControl(content);
            if (to)
                to->setFocus(Qt::OtherFocusReason);
        }
        old->hide();
        // Deleted later and not here, since a click handler of one of its buttons may still be
        // running.
        old->deleteLater();
    }
}

QWidget *EventSheet::actions(bool marked, int reminderDays)
{
    auto *box = new QWidget;
    auto *flow = new FlowRow(box, 8, 8);
    flow->setContentsMargins(0, 4, 0, 4);
    QPointer<EventSheet> self(this);
    if (!marked) {
        auto *going = actionButton(QStringLiteral("I'm going"), QStringLiteral("star_outlined"), nullptr);
        connect(going, &QPushButton::clicked, this, [this, self] {
            _events.mark(_event, 7);
            // The guarded pointer is tested after mark, in case the sheet was deleted during that
            // call.
            if (self)
                warnIfRemindersBlocked(this);
        });
        flow->addWidget(going);
    } else {
        auto *reminder = actionButton(QStringLiteral("Reminder"), QStringLiteral("bell_outlined"), "outlined");
        connect(reminder, &QPushButton::clicked, this, [this, reminderDays] {
            // Puts the dialog off until the click has been handled. With the sheet as context, the
            // call is dropped if the sheet goes first.
            QTimer::singleShot(0, this, [this, reminderDays] { chooseReminder(reminderDays); });
        });
        flow->addWidget(reminder);
        auto *unmark = actionButton(QStringLiteral("Unmark"), QStringLiteral("star"), "outlined");
        connect(unmark, &QPushButton::clicked, this, [this] { _events.unmark(_event); });
        flow->addWidget(unmark);
    }
    auto *calendar = actionButton(QStringLiteral("Add to my calendar (.ics)"), QStringLiteral("calendar"), "outlined");
    connect(calendar, &QPushButton::clicked, this, [this] { addToCalendar(); });
    flow->addWidget(calendar);
    auto *google = actionButton(QStringLiteral("Google Calendar"), QStringLiteral("calendar_check"), "outlined");
    connect(google, &QPushButton::clicked, this, [this] {
        // The details are fetched at the click, not when the button was built, so the link uses
        // what is known by then.
        report(EventShare::openGoogleCalendar(openerOf(_services), _event, shownDetails()),
               QString::fromLatin1(eventsheet::googleFailedText));
    });
    flow->addWidget(google);
    auto *mail = actionButton(QStringLiteral("Invite by email"), QStringLiteral("mail_outlined"), "outlined");
    connect(mail, &QPushButton::clicked, this, [this] {
        report(EventShare::inviteByEmail(openerOf(_services), _event, shownDetails()),
               QString::fromLatin1(eventsheet::emailFailedText));
    });
    flow->addWidget(mail);
    auto *share = actionButton(QStringLiteral("Share .ics"), QStringLiteral("share"), "outlined");
    connect(share, &QPushButton::clicked, this, [this] { shareIcs(); });
    flow->addWidget(share);
    if (!_event.url.isEmpty()) {
        auto *page = actionButton(QStringLiteral("Event page"), QStringLiteral("open_in_new"), "text");
        const QString url = _event.url;
        connect(page, &QPushButton::clicked, this, [this, url] { open(url); });
        flow->addWidget(page);
    }
    return box;
}

QWidget *EventSheet::detailsArea()
{
    const std::optional<EventDetails> details = shownDetails();
    // Loading is shown only while there is nothing better: details kept with the mark are
    // displayed even if the page is still being read.
    if (_loading && !details) {
        auto *ring = new ProgressRing(nullptr, 16);
        auto *row = hbox({ring, plain(QStringLiteral("Reading the event page…"), nullptr, 0.9)}, 10);
        row->setObjectName(QStringLiteral("eventDetailsLoading"));
        return row;
    }
    // Below this check the optional is dereferenced without another test, so hasContent must be
    // false for an empty one.
    if (!eventsheet::hasContent(details)) {
        auto *note = plain(eventsheet::unavailableText(_event), "muted", 0.9);
        note->setObjectName(QStringLiteral("eventDetailsUnavailable"));
        return note;
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("eventDetails"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);
    if (!details->description.isEmpty())
        column->addWidget(plain(details->description));
    if (const QString line = eventsheet::organizerLine(*details); !line.isEmpty())
        column->addWidget(plain(line, "muted", 0.9));
    if (!details->registrationUrl.isEmpty()) {
        auto *registration = actionButton(QStringLiteral("Registration"), QStringLiteral("how_to_reg"), "text");
        const QString url = details->registrationUrl;
        connect(registration, &QPushButton::clicked, this, [this, url] { open(url); });
        column->addWidget(registration, 0, Qt::AlignLeft);
    }
    return box;
}

void EventSheet::open(const QString &text)
{
    // Looked up before the opener runs and held as a guarded pointer, so a message area that is
    // gone afterwards is skipped.
    const QPointer<QWidget> messages = messageArea(this);
    // Stays false when the text is no web address, when the opener refuses and when it throws, so
    // these cases share one message.
    bool opened = false;
    // A scraped page may name any address: only web pages go to the browser.
    if (const std::optional<QUrl> url = eventsheet::webPage(text)) {
        try {
            opened = openerOf(_services).open(*url);
        } catch (const std::exception &error) {
            ErrorLog::record(QStringLiteral("Event page"), error);
        }
    }
    if (!opened && messages)
        showMessageBar(messages, QString::fromLatin1(eventsheet::openFailedText), 4000);
}

void EventSheet::report(bool opened, const QString &message)
{
    if (!opened)
        showMessageBar(messageArea(this), message);
}

void EventSheet::addToCalendar()
{
    const QPointer<QWidget> messages = messageArea(this);
    std::optional<QString> message;
    try {
        // A returned text is shown as it is, and an empty optional shows nothing. The clock is a
        // temporary that ends with this statement, so the callee must not keep it.
        message = EventShare::addToCalendar(openerOf(_services), _event, shownDetails(), StoreClock(_events));
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Calendar file"), error);
        message = QString::fromLatin1(eventsheet::calendarFileFailedText);
    }
    if (message && messages)
        showMessageBar(messages, *message);
}

void EventSheet::shareIcs()
{
    const QPointer<QWidget> messages = messageArea(this);
    std::optional<QString> message;
    // The save dialog runs its own event loop, in which this sheet can close: the share
    // works on its own copies.
    const ArcheryEvent event = _event;
    ShareSheet &sheet = shareSheetOf(_services);
    const StoreClock clock(_events);
    try {
        EventShare::invite(sheet, window(), event, shownDetails(), clock);
    } catch (const ShareError &error) {
        ErrorLog::record(QStringLiteral("Share invite"), error);
        message = QString::fromLatin1(eventsheet::shareFailedText);
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Calendar file"), error);
        message = QString::fromLatin1(eventsheet::calendarFileFailedText);
    }
    if (message && messages)
        showMessageBar(messages, *message);
}

void EventSheet::chooseReminder(int currentDays)
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("remindMeDialog"));
    dialog->setWindowTitle(QStringLiteral("Remind me"));
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 16, 16, 12);
    column->addWidget(plain(QStringLiteral("Remind me"), nullptr, 1.25, 600));
    for (const int days : {1, 3, 7, 14, 30}) {
        // The button has no text of its own, as its label sits in an inner layout. Screen readers
        // therefore depend on the accessible name set here.
        auto *option = new QPushButton;
        option->setObjectName(eventsheet::reminderOption(days));
        option->setAccessibleName(eventsheet::reminderOption(days));
        setButtonVariant(option, "option");
        auto *line = new QHBoxLayout(option);
        line->setContentsMargins(12, 8, 12, 8);
        line->addWidget(plain(eventsheet::reminderOption(days)), 1);
        // A reminder of a length not in the list gets no check mark.
        if (days == currentDays) {
            auto *check = plain(QStringLiteral("✓"));
            setStyleRole(check, "check");
            line->addWidget(check);
        }
        option->setMinimumHeight(40);
        // The number of days is the dialog's result code. A dismissed dialog finishes with 0,
        // which the handler below ignores, so each option has to be above zero.
        connect(option, &QPushButton::clicked, dialog, [dialog, days] { dialog->done(days); });
        column->addWidget(option);
    }
    // The handler works on a copy of the event and a pointer to the repository, not on the sheet's
    // members, since the sheet may be gone when the dialog finishes.
    const ArcheryEvent event = _event;
    EventRepository *events = &_events;
    QPointer<EventSheet> self(this);
    whenDialogFinishes(dialog, this, [self, events, event](int days) {
        if (days <= 0)
            return;
        // The choice is stored even if the sheet has closed; only the warning needs it.
        events->mark(event, days);
        if (self)
            warnIfRemindersBlocked(self);
    });
    // Returns at once, so the answer arrives through the handler, which has to be attached before
    // this.
    dialog->open();
}

AdaptiveSheet *showEventSheet(QWidget *context, ServiceRegistry &services, const ArcheryEvent &event)
{
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    // The event is copied into the builder, but the registry is captured by reference and has to
    // outlive the sheet. The result callback is empty because the sheet stores its changes in the
    // repository and has nothing to hand back.
    return openAdaptiveSheet([&services, event](AdaptiveSheet &) { return new EventSheet(services, event); }, context,
                             [](const std::optional<QVariant> &) {}, options);
}
