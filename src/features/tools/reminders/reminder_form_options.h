#pragma once

#include "data/models/maintenance_reminder.h"

#include <QString>

#include <functional>
#include <optional>

// What the AI coach suggests practising next.
struct ReminderSuggestion
{
    int days = 0;
    QString reasoning;
    QString title;
};

// How the reminder form opens: for a bow, in a category, on an existing reminder,
// and with an optional suggestion action. `onSuggest` answers later through its
// callback, with nothing when it has no suggestion (a failure counts the same).
struct ReminderFormOptions
{
    using SuggestionDone = std::function<void(std::optional<ReminderSuggestion>)>;

    std::optional<qint64> bowId;
    QString category = QStringLiteral("maintenance");
    std::optional<MaintenanceReminder> existing;
    std::function<void(SuggestionDone done)> onSuggest;
};
