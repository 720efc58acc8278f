/*
 * Holds a fixed table of session names and their day intervals, built on the first call and handed
 * out by reference from then on.
 */
#include "data/practice/practice_ideas.h"

const QList<PracticeIdea> &practiceIdeas()
{
    static const QList<PracticeIdea> ideas = {
        {QStringLiteral("Blank-bale form practice"), 7},
        {QStringLiteral("Distance progression session"), 7},
        {QStringLiteral("Record a form-check video"), 14},
        {QStringLiteral("Group & tuning check"), 21},
        {QStringLiteral("Mental game / visualization"), 7},
        {QStringLiteral("Bow-arm hold conditioning"), 3},
        {QStringLiteral("Tournament simulation"), 14},
    };
    return ideas;
}
