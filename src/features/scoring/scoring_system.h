#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// One scoring circle on a 3D animal, in vitals-radius units (origin at the centre
// of the vitals ring, y upwards, 1.0 at the vitals ring's edge).
struct Zone
{
    int value = 0;
    double centreX = 0.0;
    double centreY = 0.0;
    double radius = 0.0;
    bool isBonus = false;
    int offValue = 0; // points when the bonus is switched off; 0 for other zones

    // The points this zone gives under the bonus switch.
    int points(bool bonusOn) const { return isBonus && !bonusOn ? offValue : value; }
};

// The 3D scoring rules of one organisation. The built-in systems are fixed
// constants; rounds store only the id and look the system up again with byId().
class ScoringSystem
{
public:
    // Points for a hit on the animal outside every scoring zone, in every system.
    static constexpr int bodyPoints = 5;

    ScoringSystem(QString id, QString name, QList<int> values, QString summary, QString description,
                  std::vector<Zone> zones, std::optional<QString> bonusLabel, QString bonusHelp);

    // The built-in systems in table order (byId takes the first match).
    static const QList<ScoringSystem> &all();
    // The system with that id; an unknown or empty id gives "asa".
    static const ScoringSystem &byId(QStringView id);

    const QString &id() const { return _id; }
    const QString &name() const { return _name; }
    // Every value an arrow can score, highest first, ending with 5 (body) and 0 (miss).
    const QList<int> &values() const { return _values; }
    const QString &summary() const { return _summary; }
    const QString &description() const { return _description; }
    // The scoring circles in the order they are tested.
    const std::vector<Zone> &zones() const { return _zones; }
    const std::optional<QString> &bonusLabel() const { return _bonusLabel; }
    const QString &bonusHelp() const { return _bonusHelp; }

    // Points for a hit at (x, y): the first zone holding it (circles inclusive),
    // else 5 on the animal's body, else 0. Never fails; NaN falls outside every zone.
    int score(double x, double y, bool onAnimal, bool bonusOn = true) const;

private:
    QString _id;
    QString _name;
    QList<int> _values;
    QString _summary;
    QString _description;
    std::vector<Zone> _zones;
    std::optional<QString> _bonusLabel;
    QString _bonusHelp;
};
