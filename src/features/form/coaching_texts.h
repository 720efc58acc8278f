#pragma once

#include "data/models/draw_cycle_entry.h"
#include "data/models/form_check_entry.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

// The texts sent with a coaching request and the sentences of its failures.
namespace coaching_texts {

inline constexpr int previousNoteLength = 400;

// "Bow arm: 82/100 -- 171° elbow", one line per metric.
QString formSummary(const QList<FormMetric> &metrics);
// The summary with the previous check's note (when it has one) to compare against.
QString withPreviousFormCheck(const QString &summary, const std::optional<FormCheckEntry> &previous);

// One line per phase, then the grip stability when measured.
QString drawCycleMeasurements(const DrawCycleEntry &entry);
QString withPreviousDrawCycle(const QString &measurements, const std::optional<DrawCycleEntry> &previous);

// The first 400 characters and "…" when longer.
QString cutNote(const QString &note);

// The sentence for a failed coaching request (any failure that is not a coaching
// failure reads as a server failure).
QString failureMessage(std::exception_ptr error);
// The sentence for a failed analysis: a missing pose model says so, anything else
// gives `fallback`.
QString analysisFailureMessage(std::exception_ptr error, const QString &fallback);
// A short technical text of a failure, for bug reports.
QString errorText(std::exception_ptr error);

} // namespace coaching_texts

struct CoachingLogEntry;
// The coaching log's entry of a note (no prompt summary is kept).
CoachingLogEntry logEntry(std::optional<qint64> archerId, const QString &kind, const QString &note,
                          const QDateTime &createdAt);
