#pragma once

#include "feedback/analysis_kind.h"
#include "feedback/metric_map.h"

#include <QDateTime>
#include <QString>

// One logged analysis result, shared by the screen that captured it and its flag button.
struct AnalysisRecord
{
    QString clientId;
    AnalysisKind kind = AnalysisKind::formCheck;
    QString algoVersion;
    QDateTime createdAt;
    // Already cleaned.
    MetricMap metrics;
};

// Whether a flag reached the backend before the flag call returned.
struct FlagOutcome
{
    bool sent = false;
};
