#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One spoken step of a guided routine: the sentence read aloud, then a hold.
struct GuidedCard
{
    QString text;
    int seconds = 0;
    int reps = 0;
    int secondsPerRep = 1;

    // A rep card (reps and secondsPerRep both at least 1) holds their product;
    // any other card holds its seconds, but never less than 2.
    int hold() const;
    bool isRepCard() const { return reps >= 1 && secondsPerRep >= 1; }

    bool operator==(const GuidedCard &) const = default;
};

// A voice-guided routine: a fixed script of cards read in order.
struct GuidedRoutine
{
    QString id;
    QString title;
    QString icon;
    QString summary;
    QString why;
    QList<GuidedCard> cards;
    bool needsBow = false;
    int arrows = 0;

    // Estimated length in whole minutes: reading time (2.4 words a second) plus holds.
    int minutes() const;
};

// The eighteen built-in drills, in the order every screen shows them.
const QList<GuidedRoutine> &guidedDrills();
// The first drill whose title equals `title` exactly.
std::optional<GuidedRoutine> guidedRoutineByTitle(const QString &title);
// A practice-session label of a routine that shoots no arrows: a mental-game
// exercise ("Mental game --" ...) or a drill title whose arrow count is 0.
bool isGuidedRoutineLabel(const QString &label);

// The name of a text's voice clip: the first 12 lower-case hex digits of the SHA-1
// of its UTF-8 bytes.
QString voiceKey(const QString &text);
// The clip's path relative to the program's folder: "assets/voice/<key>.mp3".
QString voiceClipAsset(const QString &text);
// The clip file beside the running program.
QString voiceClipPath(const QString &text);

// Builders of repeated rounds, shared by the scripts.
namespace guided_detail {
// "one" .. "ten" for 1 .. 10.
QString ordinalWord(int n);
// The cards of `count` rounds; the builder gets the round's word and the count's word.
QList<GuidedCard> rounds(int count, const std::function<QList<GuidedCard>(const QString &, const QString &)> &builder);
// The 49 middle cards of the blank-bale drill.
QList<GuidedCard> blankBaleRounds();
// The eighteen routines, built once by guidedDrills.
QList<GuidedRoutine> buildGuidedDrills();
} // namespace guided_detail
