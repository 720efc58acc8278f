#pragma once

#include "data/models/draw_cycle_entry.h"
#include "data/models/form_check_entry.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// What a run of saved form checks says: the overall trend and the weakest metric.
struct FormHistoryAnalysis
{
    std::optional<QString> trend;
    std::optional<QString> focus;

    // Entries newest first; none with fewer than 3 entries or nothing to say.
    static std::optional<FormHistoryAnalysis> compute(const QList<FormCheckEntry> &entries);
};

// The trend of an archer's draw-cycle analyses (entries newest first): the overall
// trend and the phase that keeps coming out weakest; none with fewer than 3.
std::optional<QString> drawCycleTrend(const QList<DrawCycleEntry> &entries);

// A picture kept for a history row: the local file and the name of its uploaded copy.
struct HistoryPicture
{
    std::optional<QString> path;
    std::optional<QString> remoteName;
    QString phase; // the phase it shows, empty for a cover
};

// The cover of a draw-cycle row: the "Anchor" picture, else the first phase picture,
// else the best-frame thumbnail.
HistoryPicture drawCycleCover(const DrawCycleEntry &entry);
// The phase pictures of a stored analysis: every phase of the four with a local
// picture, named for its uploaded copy only when the entry has a uuid.
QList<HistoryPicture> drawPhasePictures(const DrawCycleEntry &entry);

// The frames offered in the thumbnail strip: about one per 4 s of video, plus the last.
QList<int> thumbnailStride(int frameCount, std::chrono::microseconds frameInterval);

// A whole number, halves away from zero.
long roundedScore(double value);
