// Lists every distinct spoken text of the built-in drills, the mental-game exercises
// and the narrator's fixed phrases with its voice key, one "<key>\t<text>" line each,
// in first-use order. The voice clip step reads it.
#include "data/practice/guided_drills.h"
#include "data/practice/mental_routines.h"

#include <QSet>

#include <cstdio>

int main()
{
    QStringList texts;
    for (const GuidedRoutine &routine : guidedDrills() + mentalRoutines()) {
        for (const GuidedCard &card : routine.cards)
            texts.append(card.text);
    }
    for (const GuidedPhrase &phrase : guidedPhrases())
        texts.append(phrase.text);
    QSet<QString> seen;
    for (const QString &text : texts) {
        if (seen.contains(text))
            continue;
        seen.insert(text);
        std::printf("%s\t%s\n", qPrintable(voiceKey(text)), text.toUtf8().constData());
    }
    return 0;
}
