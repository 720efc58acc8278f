#pragma once

#include "data/practice/guided_drills.h"

// The four spoken mental-game exercises, in the order the mental-game page lists them.
const QList<GuidedRoutine> &mentalRoutines();

// The fixed phrases the drill narrator speaks between cards, each with a clip named by
// the voice key of its text.
struct GuidedPhrase
{
    QString key;
    QString text;
};
// "paused", "resumed" and "intro", in that order.
const QList<GuidedPhrase> &guidedPhrases();
QString guidedPhraseText(const QString &key);
