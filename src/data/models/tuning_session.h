#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>

#include <optional>

// Per step id, the answers of that step by name.
using TuningSteps = QMap<QString, QMap<QString, QString>>;

// The named changes of TuningSession::copyWith; `reopen` wins over `finishedAt`.
struct TuningSessionChanges
{
    std::optional<QDateTime> finishedAt;
    std::optional<QString> notes;
    bool reopen = false;
    std::optional<TuningSteps> steps;
};

// One run of a guided tuning workflow on one bow. Open while `finishedAt` is none.
struct TuningSession
{
    std::optional<qint64> id;
    qint64 bowId = 0;
    QString workflow;
    QDateTime startedAt;
    std::optional<QDateTime> finishedAt;
    TuningSteps steps;
    QString notes;

    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static TuningSession fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
    // A live copy with the given changes, stamped now; `reopen` makes it open again.
    TuningSession copyWith(const TuningSessionChanges &changes, const Clock &clock = Clock::system()) const;

    bool isOpen() const { return !finishedAt.has_value(); }
    // Tells open sessions apart: bow id, ":" and workflow, e.g. "12:paper".
    QString openKey() const;
};
