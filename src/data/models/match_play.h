#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>

// The two systems of head-to-head match play, stored by value name.
enum class MatchStyle { recurveSets, compoundCumulative };

QString matchStyleName(MatchStyle style);
// "Recurve: sets" or "Compound: total".
QString matchStyleLabel(MatchStyle style);
std::optional<MatchStyle> matchStyleFromName(const QString &name);

// Text that is not a stored match document.
class MatchFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One closed end: the arrow values of side A and side B.
struct MatchEnd
{
    QList<int> a;
    QList<int> b;

    int totalA() const;
    int totalB() const;
    // (2, 0), (0, 2) or (1, 1) as (A's, B's).
    std::pair<int, int> setPoints() const;

    QJsonObject toJson() const;
    static MatchEnd fromJson(const QJsonObject &json);
    bool operator==(const MatchEnd &) const = default;
};

// The one-arrow shoot-off after a level match, and who was closer on equal arrows.
struct ShootOff
{
    std::optional<int> a;
    std::optional<int> b;
    std::optional<bool> aCloser;

    // True or false once both arrows decide it (equal arrows need `aCloser`), else none.
    std::optional<bool> aWins() const;
    // Both arrows in, and either different or the closer chosen.
    bool complete() const { return aWins().has_value(); }

    QJsonObject toJson() const;
    static ShootOff fromJson(const QJsonObject &json);
    bool operator==(const ShootOff &) const = default;
};

// The whole state of one head-to-head match, as a value, and its stored JSON form.
struct MatchPlay
{
    // Fixed numbers of the rules.
    static constexpr int maxEnds = 5;
    static constexpr int minArrowValue = 0;
    static constexpr int maxArrowValue = 10;
    // Largest end a stored match may claim; the screens start matches with 3.
    static constexpr int maxArrowsPerEnd = 12;

    MatchStyle style = MatchStyle::recurveSets;
    QString aName;
    QString bName;
    int arrowsPerEnd = 3;
    QList<MatchEnd> ends;
    QList<int> draftA;
    QList<int> draftB;
    std::optional<ShootOff> shootOff;

    QJsonObject toJson() const;
    // The compact JSON text kept in `match_results.data_json`.
    QString encode() const;
    // Throws MatchFormatError when `text` is not such a document.
    static MatchPlay decode(const QString &text);

    // What makes a decoded match unusable (an arrow value outside 0..10, more
    // closed ends than the rules allow, an end with the wrong number of arrows),
    // or none. A match built by the rules always passes.
    std::optional<QString> rangeProblem() const;

    // Rules. Every operation returns the match unchanged (equal) when it does not apply.
    MatchPlay addArrow(bool sideA, int value) const;
    MatchPlay undo(bool sideA) const;
    MatchPlay reopenLastEnd() const;
    MatchPlay withCloser(bool aCloser) const;

    std::pair<int, int> totals() const;
    std::pair<int, int> setPoints() const;
    // Set points in the sets system, totals in the cumulative one.
    std::pair<int, int> score() const;
    int endNumber() const { return int(ends.size()) + 1; }
    bool needsShootOff() const;
    bool endsDone() const;
    std::optional<bool> aWon() const;
    std::optional<QString> winnerName() const;
    // Both arrows in and equal, closer not chosen yet.
    bool awaitingCloser() const;

    QString status() const;
    QString scoreLine() const;
    QString shareText() const;

    bool operator==(const MatchPlay &) const = default;

private:
    MatchPlay copyWith(std::optional<QList<MatchEnd>> newEnds, std::optional<QList<int>> newDraftA,
                       std::optional<QList<int>> newDraftB, std::optional<ShootOff> newShootOff,
                       bool clearShootOff = false) const;
};

// One stored match: its row, its start and the decoded match.
struct MatchRecord
{
    qint64 id = 0;
    QDateTime startedAt;
    MatchPlay match;
};
