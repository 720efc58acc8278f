/*
 * Turns the seconds waited into a stage, the stage into a list of remarks, and the caller's seed
 * into one entry of that list. Nothing is stored between calls, so the caller must pass the same
 * seed throughout a wait to keep a remark steady within its stage.
 */
#include "support/kit/waiting_remarks.h"

int WaitingRemarks::stageAt(qint64 seconds) const
{
    // Tested from the highest threshold down. With the defaults, 9 seconds gives 0, 10 gives 1, 30
    // gives 2 and 60 gives 3.
    if (seconds >= thirdSeconds)
        return 3;
    if (seconds >= secondSeconds)
        return 2;
    if (seconds < firstSeconds)
        return 0;
    return 1;
}

QStringList WaitingRemarks::stageList(int stage) const
{
    switch (stage) {
    case 1: {
        QStringList list{QStringLiteral("Still on it. This one takes a moment."),
                         QStringLiteral("Lining up the shot. Almost there."),
                         QStringLiteral("Holding at full draw while it works. Steady, steady."),
                         QStringLiteral("Still working. Thanks for your patience.")};
        // These lines lengthen the list, so switching poseLines can change which remark a seed
        // selects.
        if (poseLines)
            list << QStringLiteral("Still on it. Good form takes a moment to read.")
                 << QStringLiteral("Counting your joints one at a time. There are a lot of them.");
        return list;
    }
    case 2:
        return {QStringLiteral("Longer than usual. A runner has gone to fetch the arrows."),
                QStringLiteral("Still going. Even a clean release needs a long follow-through."),
                QStringLiteral("A long walk to the target today. We will get there."),
                QStringLiteral("Taking its time, like a slow-motion replay of a perfect shot.")};
    case 3:
        return {QStringLiteral("That is a proper walk to the target. Still working, please keep the app open."),
                QStringLiteral("Still here and still working. Please do not close the app."),
                QStringLiteral("We have not given up on it. Please keep the app open a little longer.")};
    default:
        return {};
    }
}

std::optional<QString> WaitingRemarks::remarkAt(qint64 seconds, quint32 seed) const
{
    const QStringList list = stageList(stageAt(seconds));
    // Stage 0 has no remarks; returning here also keeps the remainder below from dividing by zero.
    if (list.isEmpty())
        return std::nullopt;
    // Seed 7 takes index 3 of four remarks, or index 1 of six.
    return list.at(int(seed % quint32(list.size())));
}
