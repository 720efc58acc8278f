#pragma once

#include "data/models/row_columns.h"

#include <QMap>

// One run of a guided tuning workflow on one bow. Open while `finishedAt` is none.
struct TuningSession : MirroredRow
{
    // Per step id, the answers of that step by name.
    using Steps = QMap<QString, QMap<QString, QString>>;

    std::optional<qint64> id;
    qint64 bowId = 0;
    QString workflow;
    QDateTime startedAt;
    std::optional<QDateTime> finishedAt;
    Steps steps;
    QString notes;

    struct Changes
    {
        std::optional<QDateTime> finishedAt;
        std::optional<QString> notes;
        bool reopen = false;
        std::optional<Steps> steps;
    };

    static TuningSession fromRow(const SqlRow &row);
    SqlRow toRow() const;
    // A live copy with the given changes and no time stamp; `reopen` makes it open again.
    TuningSession copyWith(const Changes &changes) const;

    bool isOpen() const { return !finishedAt.has_value(); }
    // Tells open sessions apart: bow id, ":" and workflow, e.g. "12:paper".
    QString openKey() const;
};
