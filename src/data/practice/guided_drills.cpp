/*
 * Serves the built-in drill scripts and works out what the screens and narrator need from them.
 * Title lookups and the label test both go through guidedDrills(), which builds the list on first
 * use. Clip names depend only on the spoken text: voiceKey() feeds voiceClipAsset(), which feeds
 * voiceClipPath(), so a reworded sentence needs a clip under a new name.
 */
#include "data/practice/guided_drills.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>

#include <algorithm>
#include <cmath>

int GuidedCard::hold() const
{
    if (isRepCard())
        return reps * secondsPerRep;
    return std::max(seconds, 2);
}

int GuidedRoutine::minutes() const
{
    double total = 0;
    for (const GuidedCard &card : cards) {
        const auto words = card.text.split(QLatin1Char(' ')).size();
        // A 24-word card held for 5 seconds adds 24 / 2.4 + 5 = 15 seconds. An empty text still
        // counts as one word, because split() then returns one empty piece.
        total += double(words) / 2.4 + card.hold();
    }
    return int(std::ceil(total / 60.0));
}

const QList<GuidedRoutine> &guidedDrills()
{
    static const QList<GuidedRoutine> drills = guided_detail::buildGuidedDrills();
    return drills;
}

std::optional<GuidedRoutine> guidedRoutineByTitle(const QString &title)
{
    for (const GuidedRoutine &routine : guidedDrills()) {
        if (routine.title == title)
            return routine;
    }
    return std::nullopt;
}

bool isGuidedRoutineLabel(const QString &label)
{
    if (label.startsWith(QLatin1String("Mental game --")))
        return true;
    const auto routine = guidedRoutineByTitle(label);
    // An unknown label gives an empty optional, so that test must come before the arrow count is
    // read.
    return routine && routine->arrows == 0;
}

QString voiceKey(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(digest.left(12));
}

QString voiceClipAsset(const QString &text)
{
    return QStringLiteral("assets/voice/") + voiceKey(text) + QStringLiteral(".mp3");
}

QString voiceClipPath(const QString &text)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(voiceClipAsset(text));
}

namespace guided_detail {

QString ordinalWord(int n)
{
    static const char *const words[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
    return (n >= 1 && n <= 10) ? QString::fromLatin1(words[n - 1]) : QString::number(n);
}

QList<GuidedCard> rounds(int count, const std::function<QList<GuidedCard>(const QString &, const QString &)> &builder)
{
    QList<GuidedCard> cards;
    const QString total = ordinalWord(count);
    // For a count of 3 the builder gets ("one", "three"), ("two", "three") and ("three", "three").
    for (int i = 1; i <= count; ++i)
        cards.append(builder(ordinalWord(i), total));
    return cards;
}

} // namespace guided_detail
