#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// One scoring ring of a face: its value and the radius of its outer edge in
// face-radius units (1.0 is the outer edge of the outermost scoring ring).
struct Ring
{
    int value = 0;
    double radius = 0.0;
};

// The score of an arrow on a ring face; `x` only for an arrow in the X ring.
// A miss is no score at all (std::nullopt); callers store it as 0.
struct RingScore
{
    int value = 0;
    bool x = false;

    bool operator==(const RingScore &) const = default;
};

// One distance of a multi-distance round.
class RoundLeg
{
public:
    RoundLeg(int ends, double distanceYd, int metres, double faceRadiusIn)
        : _ends(ends), _distanceYd(distanceYd), _metres(metres), _faceRadiusIn(faceRadiusIn) {}

    int ends() const { return _ends; }
    double distanceYd() const { return _distanceYd; }
    int metres() const { return _metres; }
    double faceRadiusIn() const { return _faceRadiusIn; }

    // "70 m" for a metric leg, otherwise the whole yards: "60 yd".
    QString label() const;
    // The face diameter in whole centimetres: "122 cm face".
    QString faceLabel() const;

    bool operator==(const RoundLeg &) const = default;

private:
    int _ends;
    double _distanceYd;
    int _metres;
    double _faceRadiusIn;
};

// The scoring rule of a ring round. The built-in formats are fixed constants;
// rounds store only the id and look the rule up again with byId().
class RoundFormat
{
public:
    RoundFormat(QString id, QString name, int ends, int arrowsPerEnd, std::vector<Ring> rings,
                double distanceYd, double faceRadiusIn, bool hasX, QString description, int metres,
                QList<RoundLeg> legs = {});

    // The built-in formats in table order (the order is behaviour: byId takes the first match).
    static const QList<RoundFormat> &all();
    // The format with that id; an unknown or empty id gives the "3d" format.
    static const RoundFormat &byId(QStringView id);
    // The formats with fewer than two legs, in table order: what face pickers list.
    static QList<RoundFormat> faces();

    const QString &id() const { return _id; }
    const QString &name() const { return _name; }
    int ends() const { return _ends; }
    int arrowsPerEnd() const { return _arrowsPerEnd; }
    const QList<int> &ringValues() const { return _ringValues; }
    const std::vector<Ring> &rings() const { return _rings; }
    double distanceYd() const { return _distanceYd; }
    double faceRadiusIn() const { return _faceRadiusIn; }
    bool hasX() const { return _hasX; }
    const QString &description() const { return _description; }
    int metres() const { return _metres; }
    const QList<RoundLeg> &legs() const { return _legs; }

    // The ring a point (face-radius units) falls in, or nothing for a miss.
    // Lines belong to the inner ring; a point that is not a number is a miss.
    std::optional<RingScore> score(double dx, double dy) const;
    // Half the innermost ring's radius when the face has an X ring, else 0.
    double xRadius() const;
    // The highest ring value; 0 on a face without rings.
    int max() const;
    // ends × arrows per end × max; 0 for a format without ends or rings.
    int perfect() const;
    // A ring round is shot in ends; only "3d" is shot target by target.
    bool isEnds() const;
    bool multiDistance() const { return _legs.size() >= 2; }

    // The legs; a format without legs gives one leg of its own figures. Never empty.
    QList<RoundLeg> legList() const;
    // The leg holding end index i: negative indices fall in the first leg, indices
    // past the last end in the last leg.
    RoundLeg legForEnd(int i) const;
    int legIndexForEnd(int i) const;
    // Index of the first end of leg k: 0 for k <= 0, the total ends for k past the last leg.
    int firstEndOfLeg(int k) const;
    // The format as seen during end i: a multi-distance format takes that leg's ends,
    // distance and face size and drops its legs; any other format is returned as is.
    RoundFormat forEnd(int i) const;

    // "70 m", "20 yd", "90/70/50/30 m", "100/80/60 yd" or empty text.
    QString distanceLabel() const;
    // A plain-language note for beginners.
    QString plainWords() const;

private:
    QString _id;
    QString _name;
    int _ends;
    int _arrowsPerEnd;
    std::vector<Ring> _rings;
    QList<int> _ringValues;
    double _distanceYd;
    double _faceRadiusIn;
    bool _hasX;
    QString _description;
    int _metres;
    QList<RoundLeg> _legs;
};
