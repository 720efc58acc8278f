/*
 * Holds the built-in 3D scoring tables and turns a hit position into points. Each table lists its
 * circles from the innermost to the widest, and score() stops at the first circle that contains
 * the hit, so the list order is part of the rules. The tables are built once, on the first call to
 * all(), and byId() hands out references into that shared list.
 */
#include "features/scoring/scoring_system.h"

namespace {

// Lies wholly inside Z10 (it spans y 0.30 to 0.54, Z10 reaches 0.55), so it must be listed before
// Z10 or it would never score.
constexpr Zone A14{14, 0.0, 0.42, 0.12, true, 12};
constexpr Zone A12{12, 0.0, -0.15, 0.16, false, 0};
constexpr Zone Z10{10, 0.0, 0.0, 0.55, false, 0};
constexpr Zone Z8{8, 0.0, 0.0, 1.0, false, 0};
constexpr Zone I11{11, 0.0, 0.0, 0.2, false, 0};
constexpr Zone W11{11, 0.0, 0.0, 0.17, false, 0};
constexpr Zone W10{10, 0.0, 0.0, 0.5, false, 0};

QList<ScoringSystem> builtInSystems()
{
    QList<ScoringSystem> s;
    // The value list is written by hand and score() does not read it, so a change to a zone's
    // points has to be made in both places.
    s.append(ScoringSystem(
        "asa", "ASA", {14, 12, 10, 8, 5, 0},
        QStringLiteral("14 upper bonus \u00b7 12 lower \u00b7 10 \u00b7 8 \u00b7 5 body \u00b7 0 miss"),
        "ASA (Archery Shooters Association) pro-circuit scoring. The vitals are the animal's kill-zone "
        "ring: a small spot at the top scores 14, one below it 12, then 10 and 8 across the rest of the "
        "vitals. Anywhere else on the animal is 5, a miss is 0.",
        {A14, A12, Z10, Z8}, QStringLiteral("Shooting 14s (upper 12 scores 14)"),
        "The small spot high in the vitals scores 14 instead of 12. Switch off for events that score it 12."));
    s.append(ScoringSystem(
        "ibo", "IBO", {11, 10, 8, 5, 0},
        QStringLiteral("11 centre X \u00b7 10 \u00b7 8 \u00b7 5 body \u00b7 0 miss"),
        "IBO (International Bowhunting Organization) scoring. The vitals are the animal's kill-zone ring: "
        "a small centre spot (the X) scores 11, the next ring 10, the rest of the vitals 8. Anywhere else "
        "on the animal is 5, a miss is 0.",
        {I11, Z10, Z8}, std::nullopt, QString()));
    s.append(ScoringSystem(
        "wa3d", "WA 3D", {11, 10, 8, 5, 0},
        QStringLiteral("World Archery: 11 small centre \u00b7 10 inner \u00b7 8 vitals \u00b7 5 body \u00b7 0 miss"),
        "World Archery 3D scoring. A small centre spot scores 11, the inner ring 10 and the rest of the "
        "vitals (the kill-zone ring) 8. Anywhere else on the animal is 5, a miss is 0.",
        {W11, W10, Z8}, std::nullopt, QString()));
    s.append(ScoringSystem(
        "nfaa", "NFAA 3D", {11, 10, 8, 5, 0},
        QStringLiteral("NFAA marked 3D: 11 X \u00b7 10 \u00b7 8 \u00b7 5 body \u00b7 0 miss"),
        "NFAA (National Field Archery Association) marked-3D scoring. A small centre spot (the X) scores "
        "11, the next ring 10, the rest of the vitals (the kill-zone ring) 8. Anywhere else on the animal "
        "is 5, a miss is 0.",
        {I11, Z10, Z8}, std::nullopt, QString()));
    return s;
}

} // namespace

ScoringSystem::ScoringSystem(QString id, QString name, QList<int> values, QString summary,
                             QString description, std::vector<Zone> zones,
                             std::optional<QString> bonusLabel, QString bonusHelp)
    : _id(std::move(id)), _name(std::move(name)), _values(std::move(values)), _summary(std::move(summary)),
      _description(std::move(description)), _zones(std::move(zones)), _bonusLabel(std::move(bonusLabel)),
      _bonusHelp(std::move(bonusHelp))
{
}

const QList<ScoringSystem> &ScoringSystem::all()
{
    // Initialised once, even when first calls run concurrently, and const afterwards, so
    // references into the list stay valid while the program runs.
    static const QList<ScoringSystem> systems = builtInSystems();
    return systems;
}

const ScoringSystem &ScoringSystem::byId(QStringView id)
{
    const QList<ScoringSystem> &systems = all();
    for (const ScoringSystem &system : systems) {
        if (system._id == id)
            return system;
    }
    // The fallback is whichever system builtInSystems() appends first, so that order must be kept.
    return systems.front(); // "asa"
}

int ScoringSystem::score(double x, double y, bool onAnimal, bool bonusOn) const
{
    // With "asa", (0, 0.5) is 0.08 above A14's centre: 0.0064 <= 0.0144 gives 14, or 12 with the
    // bonus off. onAnimal is read only after every circle has missed, so a hit inside a circle
    // scores even when it is false.
    for (const Zone &zone : _zones) {
        const double dx = x - zone.centreX;
        const double dy = y - zone.centreY;
        if (dx * dx + dy * dy <= zone.radius * zone.radius)
            return zone.points(bonusOn);
    }
    return onAnimal ? bodyPoints : 0;
}
