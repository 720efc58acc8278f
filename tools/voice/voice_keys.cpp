// Lists every distinct spoken text of the built-in drills with its voice key, one
// "<key>\t<text>" line each, in first-use order. The voice clip step reads it.
#include "data/practice/guided_drills.h"

#include <QSet>

#include <cstdio>

int main()
{
    QSet<QString> seen;
    for (const GuidedRoutine &routine : guidedDrills()) {
        for (const GuidedCard &card : routine.cards) {
            if (seen.contains(card.text))
                continue;
            seen.insert(card.text);
            std::printf("%s\t%s\n", qPrintable(voiceKey(card.text)), card.text.toUtf8().constData());
        }
    }
    return 0;
}
