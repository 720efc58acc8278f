#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The light-hearted remarks of a long wait: a stage by the seconds waited (none before
// `first`), and one remark of that stage chosen by the view's seed, so it stays put for
// the whole stage.
struct WaitingRemarks
{
    int firstSeconds = 10;
    int secondSeconds = 30;
    int thirdSeconds = 60;
    bool poseLines = false;

    // 0 (no remark) to 3.
    int stageAt(qint64 seconds) const;
    QStringList stageList(int stage) const;
    std::optional<QString> remarkAt(qint64 seconds, quint32 seed) const;
};
