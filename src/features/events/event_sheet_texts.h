#pragma once

#include "data/models/archery_event.h"
#include "data/models/event_details.h"

#include <QDate>
#include <QString>
#include <QUrl>

#include <optional>

// The texts of the event sheet, worked out without a window.
namespace eventsheet {

// The dates: one date with the year, or "Fri, Jun 6 – Sat, Jun 7, 2025".
QString when(const ArcheryEvent &event);
// "Today", "Tomorrow", "In n days", "Happening now" or "Finished".
QString countdown(const ArcheryEvent &event, const QDate &today);
// The chip: the countdown, and for a marked event " · reminder n days before".
QString chip(const ArcheryEvent &event, const QDate &today, const std::optional<int> &reminderDays);
// The choice between "The day before" and "n days before".
QString reminderOption(int days);

// The details the sheet shows: those stored in the mark, else those loaded.
std::optional<EventDetails> shownDetails(const std::optional<EventDetails> &stored,
                                         const std::optional<EventDetails> &loaded);
// Whether there is anything worth showing (a registration link alone is not).
bool hasContent(const std::optional<EventDetails> &details);
// The line shown while the page has nothing.
QString unavailableText(const ArcheryEvent &event);
// "Organizer · contact", the parts that are set.
QString organizerLine(const EventDetails &details);

// Only absolute http and https pages are opened from a scraped link.
std::optional<QUrl> webPage(const QString &text);

inline constexpr const char *openFailedText =
    "Couldn't open that page. Check that a web browser is set up on this device.";
inline constexpr const char *googleFailedText =
    "Couldn't open Google Calendar. Check that a web browser is set up on this device.";
inline constexpr const char *emailFailedText =
    "No email app is set up on this device, so the invite couldn't be started.";
inline constexpr const char *calendarFileFailedText = "Couldn't create the calendar file.";
inline constexpr const char *shareFailedText = "Couldn't share the invite.";

} // namespace eventsheet
