/*
 * Keeps the state of a head-to-head match, applies its rules and converts it to and from JSON
 * text. A match is a value: addArrow, undo, reopenLastEnd and withCloser leave the object alone
 * and return a copy. Arrows collect in the two drafts, and when both are full they close into an
 * end. Scores, winner and texts are not stored but worked out from the ends and the shoot-off on
 * each call. decode checks only the structure of the text, so a caller needs rangeProblem
 * afterwards to learn whether the values fit the rules.
 */
#include "data/models/match_play.h"

#include "data/row_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Being noreturn, it serves the readers below as a guard: the code after a failed check does not
// run.
[[noreturn]] void malformed(const char *what)
{
    throw MatchFormatError(std::string("Malformed match: ") + what);
}

// Fractions are cut towards zero, so 9.8 is read as 9. The limit of 1e9 is tested before the cast,
// because converting a double that does not fit into int is undefined behaviour.
int truncatedInt(const QJsonValue &value, const char *what)
{
    if (!value.isDouble())
        malformed(what);
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::fabs(d) > 1e9)
        malformed(what);
    return int(std::trunc(d));
}

QList<int> arrows(const QJsonValue &value, const char *what)
{
    if (!value.isArray())
        malformed(what);
    QList<int> result;
    for (const QJsonValue &item : value.toArray())
        result.append(truncatedInt(item, what));
    return result;
}

QJsonArray toArray(const QList<int> &values)
{
    QJsonArray array;
    for (int v : values)
        array.append(v);
    return array;
}

// A missing key and null both mean that the arrow has not been shot; anything else must be a
// number or it throws.
std::optional<int> optArrow(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return truncatedInt(v, "shoot-off arrow");
}

QString nameText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (!v.isString())
        malformed("name");
    return v.toString();
}

bool arrowInRange(int value)
{
    return value >= MatchPlay::minArrowValue && value <= MatchPlay::maxArrowValue;
}

bool allInRange(const QList<int> &values)
{
    return std::all_of(values.begin(), values.end(), arrowInRange);
}

} // namespace

// These names go into stored matches, and matchStyleFromName must know the same ones. Changing a
// name makes decode reject texts stored with the old one.
QString matchStyleName(MatchStyle style)
{
    return style == MatchStyle::recurveSets ? QStringLiteral("recurveSets") : QStringLiteral("compoundCumulative");
}

QString matchStyleLabel(MatchStyle style)
{
    return style == MatchStyle::recurveSets ? QStringLiteral("Recurve: sets") : QStringLiteral("Compound: total");
}

std::optional<MatchStyle> matchStyleFromName(const QString &name)
{
    if (name == QLatin1String("recurveSets"))
        return MatchStyle::recurveSets;
    if (name == QLatin1String("compoundCumulative"))
        return MatchStyle::compoundCumulative;
    return std::nullopt;
}

QJsonObject MatchEnd::toJson() const
{
    return {{QStringLiteral("a"), toArray(a)}, {QStringLiteral("b"), toArray(b)}};
}

MatchEnd MatchEnd::fromJson(const QJsonObject &json)
{
    return {arrows(json.value(QStringLiteral("a")), "end arrows"),
            arrows(json.value(QStringLiteral("b")), "end arrows")};
}

QJsonObject ShootOff::toJson() const
{
    // An unset value is written as null, so all three keys are present in each shoot-off, and
    // fromJson reads null back as unset.
    const auto opt = [](const auto &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    return {{QStringLiteral("a"), opt(a)}, {QStringLiteral("b"), opt(b)}, {QStringLiteral("aCloser"), opt(aCloser)}};
}

ShootOff ShootOff::fromJson(const QJsonObject &json)
{
    ShootOff s;
    s.a = optArrow(json, QStringLiteral("a"));
    s.b = optArrow(json, QStringLiteral("b"));
    // Only true, false, null or no key pass; a number such as 1 is rejected, not taken as true.
    const QJsonValue closer = json.value(QStringLiteral("aCloser"));
    if (closer.isBool())
        s.aCloser = closer.toBool();
    else if (!closer.isUndefined() && !closer.isNull())
        malformed("aCloser");
    return s;
}

QJsonObject MatchPlay::toJson() const
{
    QJsonArray endList;
    for (const MatchEnd &end : ends)
        endList.append(end.toJson());
    return {{QStringLiteral("style"), matchStyleName(style)},
            {QStringLiteral("aName"), aName},
            {QStringLiteral("bName"), bName},
            {QStringLiteral("arrowsPerEnd"), arrowsPerEnd},
            {QStringLiteral("ends"), endList},
            {QStringLiteral("draftA"), toArray(draftA)},
            {QStringLiteral("draftB"), toArray(draftB)},
            {QStringLiteral("shootOff"), shootOff ? QJsonValue(shootOff->toJson()) : QJsonValue(QJsonValue::Null)}};
}

QString MatchPlay::encode() const
{
    // QJsonObject sorts its keys; the stored text keeps the documented key order.
    QString shootOffText = QStringLiteral("null");
    // The shoot-off is built apart because its own keys need ordering: sorted, aCloser would come
    // before b. The ends need no such care, since a and b already sort that way.
    if (shootOff) {
        const QJsonObject so = shootOff->toJson();
        shootOffText = orderedJsonText(so, {"a", "b", "aCloser"});
    }
    QJsonObject json = toJson();
    json.remove(QStringLiteral("shootOff"));
    QString text = orderedJsonText(json, {"style", "aName", "bName", "arrowsPerEnd", "ends", "draftA", "draftB"});
    // Cuts the closing brace so that shootOff can follow as the last key; the brace is put back
    // after it.
    text.chop(1);
    return text + QStringLiteral(",\"shootOff\":") + shootOffText + QLatin1Char('}');
}

MatchPlay MatchPlay::decode(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        malformed("not a JSON object");
    const QJsonObject json = doc.object();

    MatchPlay m;
    // A missing or non-string style gives an empty text here, which matches no style and so is
    // rejected.
    const auto style = matchStyleFromName(json.value(QStringLiteral("style")).toString());
    if (!style)
        malformed("style");
    m.style = *style;
    m.aName = nameText(json, QStringLiteral("aName"));
    m.bName = nameText(json, QStringLiteral("bName"));
    m.arrowsPerEnd = truncatedInt(json.value(QStringLiteral("arrowsPerEnd")), "arrowsPerEnd");
    const QJsonValue endList = json.value(QStringLiteral("ends"));
    if (!endList.isArray())
        malformed("ends");
    for (const QJsonValue &end : endList.toArray()) {
        if (!end.isObject())
            malformed("end");
        m.ends.append(MatchEnd::fromJson(end.toObject()));
    }
    m.draftA = arrows(json.value(QStringLiteral("draftA")), "draftA");
    m.draftB = arrows(json.value(QStringLiteral("draftB")), "draftB");
    // No key and null both mean that no shoot-off has begun.
    const QJsonValue shootOff = json.value(QStringLiteral("shootOff"));
    if (shootOff.isObject())
        m.shootOff = ShootOff::fromJson(shootOff.toObject());
    else if (!shootOff.isUndefined() && !shootOff.isNull())
        malformed("shootOff");
    return m;
}

// Reports the first problem found. arrowsPerEnd is checked first, since the later size checks
// measure against it. A draft may be shorter than an end, but a closed end must have exactly that
// many arrows on both sides.
std::optional<QString> MatchPlay::rangeProblem() const
{
    if (arrowsPerEnd < 1 || arrowsPerEnd > maxArrowsPerEnd)
        return QStringLiteral("arrows per end out of range: %1").arg(arrowsPerEnd);
    if (ends.size() > maxEnds)
        return QStringLiteral("too many ends: %1").arg(ends.size());
    for (const MatchEnd &end : ends) {
        if (end.a.size() != arrowsPerEnd || end.b.size() != arrowsPerEnd)
            return QStringLiteral("an end does not hold %1 arrows a side").arg(arrowsPerEnd);
        if (!allInRange(end.a) || !allInRange(end.b))
            return QStringLiteral("arrow value out of range");
    }
    if (draftA.size() > arrowsPerEnd || draftB.size() > arrowsPerEnd)
        return QStringLiteral("open end holds too many arrows");
    if (!allInRange(draftA) || !allInRange(draftB))
        return QStringLiteral("arrow value out of range");
    if (style == MatchStyle::recurveSets) {
        int pointsA = 0;
        int pointsB = 0;
        for (const MatchEnd &end : ends) {
            // Tested before the end is counted, so the deciding end itself is allowed: three ends
            // won 2-0 give 6 points, and only a fourth end is reported.
            if (pointsA >= 6 || pointsB >= 6)
                return QStringLiteral("an end after the match was decided");
            const int totalA = std::accumulate(end.a.begin(), end.a.end(), 0);
            const int totalB = std::accumulate(end.b.begin(), end.b.end(), 0);
            pointsA += totalA > totalB ? 2 : totalA == totalB ? 1 : 0;
            pointsB += totalB > totalA ? 2 : totalA == totalB ? 1 : 0;
        }
    }
    if (shootOff && ((shootOff->a && !arrowInRange(*shootOff->a)) || (shootOff->b && !arrowInRange(*shootOff->b))))
        return QStringLiteral("shoot-off arrow out of range");
    return std::nullopt;
}

// ---- Rules ----

namespace {

int sum(const QList<int> &values)
{
    return std::accumulate(values.begin(), values.end(), 0);
}

QString joined(const QList<int> &values)
{
    QStringList parts;
    for (int v : values)
        parts.append(QString::number(v));
    return parts.join(QLatin1Char(' '));
}

} // namespace

int MatchEnd::totalA() const
{
    return sum(a);
}

int MatchEnd::totalB() const
{
    return sum(b);
}

std::pair<int, int> MatchEnd::setPoints() const
{
    const int ta = totalA();
    const int tb = totalB();
    if (ta > tb)
        return {2, 0};
    if (tb > ta)
        return {0, 2};
    return {1, 1};
}

// Different arrows decide it by themselves and aCloser is ignored. Equal arrows return aCloser,
// which may still be unset and then means undecided.
std::optional<bool> ShootOff::aWins() const
{
    if (!a || !b)
        return std::nullopt;
    if (*a > *b)
        return true;
    if (*b > *a)
        return false;
    return aCloser;
}

// An unset argument keeps the field, while an empty list replaces the old one, so {} and
// QList<int>{} mean different things to the callers. clearShootOff is applied last and wins over
// newShootOff.
MatchPlay MatchPlay::copyWith(std::optional<QList<MatchEnd>> newEnds, std::optional<QList<int>> newDraftA,
                              std::optional<QList<int>> newDraftB, std::optional<ShootOff> newShootOff,
                              bool clearShootOff) const
{
    MatchPlay m = *this;
    if (newEnds)
        m.ends = *newEnds;
    if (newDraftA)
        m.draftA = *newDraftA;
    if (newDraftB)
        m.draftB = *newDraftB;
    if (newShootOff)
        m.shootOff = newShootOff;
    if (clearShootOff)
        m.shootOff.reset();
    return m;
}

std::pair<int, int> MatchPlay::totals() const
{
    int a = 0;
    int b = 0;
    for (const MatchEnd &end : ends) {
        a += end.totalA();
        b += end.totalB();
    }
    return {a, b};
}

std::pair<int, int> MatchPlay::setPoints() const
{
    int a = 0;
    int b = 0;
    for (const MatchEnd &end : ends) {
        const auto [pa, pb] = end.setPoints();
        a += pa;
        b += pb;
    }
    return {a, b};
}

std::pair<int, int> MatchPlay::score() const
{
    return style == MatchStyle::recurveSets ? setPoints() : totals();
}

// Depends on the ends alone, so it stays true after the shoot-off has been shot, which lets undo
// and withCloser still work on it. In the sets system five ends share 10 points, so level means
// 5-5.
bool MatchPlay::needsShootOff() const
{
    const auto [a, b] = score();
    return ends.size() >= maxEnds && a == b;
}

// Sets can finish early, on 6 points; the cumulative style needs all five ends.
bool MatchPlay::endsDone() const
{
    if (ends.size() >= maxEnds)
        return true;
    if (style == MatchStyle::recurveSets) {
        const auto [a, b] = setPoints();
        return a >= 6 || b >= 6;
    }
    return false;
}

// None means undecided. Sets are won on 6 points with a lead, possibly before the fifth end.
// Totals count only after five ends, so a cumulative lead of 30 after four ends is not a win yet.
std::optional<bool> MatchPlay::aWon() const
{
    if (style == MatchStyle::recurveSets) {
        const auto [a, b] = setPoints();
        if (a >= 6 && a > b)
            return true;
        if (b >= 6 && b > a)
            return false;
        if (ends.size() >= maxEnds && a != b)
            return a > b;
    } else {
        const auto [a, b] = totals();
        if (ends.size() >= maxEnds && a != b)
            return a > b;
    }
    // The shoot-off is read without asking whether the ends are level, so it must not outlive the
    // ends it followed. reopenLastEnd therefore has to clear it, or the match would still count as
    // won with its last end open.
    if (!shootOff)
        return std::nullopt;
    return shootOff->aWins();
}

std::optional<QString> MatchPlay::winnerName() const
{
    const auto won = aWon();
    if (!won)
        return std::nullopt;
    return *won ? aName : bName;
}

bool MatchPlay::awaitingCloser() const
{
    return needsShootOff() && shootOff && shootOff->a && shootOff->b && *shootOff->a == *shootOff->b
           && !shootOff->aCloser;
}

// An arrow that does not fit is dropped without an error: the match is won, the value is outside
// 0..10 or the side has no room. A caller can compare the result with the old match to notice
// this.
MatchPlay MatchPlay::addArrow(bool sideA, int value) const
{
    if (aWon() || value < minArrowValue || value > maxArrowValue)
        return *this;
    // Must come before the endsDone test, which is also true after five ends and would turn the
    // shoot-off arrow away.
    if (needsShootOff()) {
        ShootOff so = shootOff.value_or(ShootOff{});
        std::optional<int> &mine = sideA ? so.a : so.b;
        // Each side has a single shoot-off arrow, and a second one does not replace it.
        if (mine)
            return *this;
        mine = value;
        return copyWith({}, {}, {}, so);
    }
    if (endsDone())
        return *this;
    const QList<int> &draft = sideA ? draftA : draftB;
    if (draft.size() >= arrowsPerEnd)
        return *this;
    QList<int> grown = draft;
    grown.append(value);
    const QList<int> &otherDraft = sideA ? draftB : draftA;
    // The end closes when both sides are full, whichever finishes last. With 3 arrows an end, A on
    // 9 9 8 and B on 9 8, a 7 for B closes it at 26-24.
    if (grown.size() == arrowsPerEnd && otherDraft.size() == arrowsPerEnd) {
        QList<MatchEnd> closed = ends;
        closed.append(sideA ? MatchEnd{grown, otherDraft} : MatchEnd{otherDraft, grown});
        // The empty lists clear both drafts for the next end; a plain {} would keep the old
        // arrows.
        return copyWith(closed, QList<int>{}, QList<int>{}, {});
    }
    return sideA ? copyWith({}, grown, {}, {}) : copyWith({}, {}, grown, {});
}

// Takes back the last arrow of one side and never opens a closed end, which is left to
// reopenLastEnd. It does not ask for a winner, so an arrow that decided a shoot-off can still be
// taken back.
MatchPlay MatchPlay::undo(bool sideA) const
{
    if (needsShootOff() && shootOff && (shootOff->a || shootOff->b)) {
        ShootOff so = *shootOff;
        std::optional<int> &mine = sideA ? so.a : so.b;
        if (!mine)
            return *this;
        mine.reset();
        // The closer was chosen for two equal arrows, so it goes with the arrow. Left in place, it
        // would settle a later tie at once.
        so.aCloser.reset();
        return copyWith({}, {}, {}, so);
    }
    const QList<int> &draft = sideA ? draftA : draftB;
    if (draft.isEmpty())
        return *this;
    QList<int> shrunk = draft;
    shrunk.removeLast();
    return sideA ? copyWith({}, shrunk, {}, {}) : copyWith({}, {}, shrunk, {});
}

// Open drafts block this, since the arrows of the closed end take their place. Both drafts come
// back full, so addArrow refuses more until undo has removed an arrow. It works on a won match
// too, which is then undecided again.
MatchPlay MatchPlay::reopenLastEnd() const
{
    if (ends.isEmpty() || !draftA.isEmpty() || !draftB.isEmpty())
        return *this;
    QList<MatchEnd> kept = ends;
    const MatchEnd last = kept.takeLast();
    return copyWith(kept, last.a, last.b, {}, true);
}

// An earlier choice is not checked, so a further call can change it.
MatchPlay MatchPlay::withCloser(bool aCloser) const
{
    if (!needsShootOff() || !shootOff || !shootOff->a || !shootOff->b || *shootOff->a != *shootOff->b)
        return *this;
    ShootOff so = *shootOff;
    so.aCloser = aCloser;
    return copyWith({}, {}, {}, so);
}

QString MatchPlay::status() const
{
    const int n = int(ends.size());
    // The winner is asked for first because needsShootOff stays true after a decided shoot-off.
    if (const auto winner = winnerName())
        return *winner + QStringLiteral(" wins. ") + scoreLine();
    if (needsShootOff())
        return QStringLiteral("Level after %1 ends. One arrow each to decide it.").arg(n);
    if (style == MatchStyle::recurveSets) {
        const auto [a, b] = setPoints();
        if (n == 0)
            return QStringLiteral("Set 1. First to 6 set points wins.");
        if (a == b)
            return QStringLiteral("Level at %1-%2. Set %3 next.").arg(a).arg(b).arg(n + 1);
        const QString &leader = a > b ? aName : bName;
        // At 5-3 one more point is needed and the plural s is dropped; at 4-2 it is two.
        const int need = 6 - std::max(a, b);
        // The arguments fill only the literal, and the name is joined on afterwards, so a percent
        // sign in a name is left alone.
        return leader + QStringLiteral(" leads %1-%2 and needs %3 more set point%4.")
                            .arg(a).arg(b).arg(need).arg(need == 1 ? QString() : QStringLiteral("s"));
    }
    const auto [a, b] = totals();
    if (n == 0)
        return QStringLiteral("End 1 of 5. The higher total after 5 ends wins.");
    if (a == b)
        return QStringLiteral("Level at %1 after %2 of %3 ends.").arg(a).arg(n).arg(maxEnds);
    const QString &leader = a > b ? aName : bName;
    return leader + QStringLiteral(" leads by %1 after %2 of %3 ends.").arg(std::abs(a - b)).arg(n).arg(maxEnds);
}

QString MatchPlay::scoreLine() const
{
    const auto [a, b] = score();
    const int n = int(ends.size());
    QString line = aName + QLatin1Char(' ') + QString::number(a) + QStringLiteral(" - ") + QString::number(b)
                   + QLatin1Char(' ') + bName;
    if (style == MatchStyle::recurveSets)
        line += QStringLiteral(" (set points)");
    else
        line += QStringLiteral(" after %1 end%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
    // complete() guarantees both arrows, and a closer when they are equal, so the values read
    // below are set. The score in front stays level, as in 5 - 5 with a shoot-off of 9-8.
    if (shootOff && shootOff->complete()) {
        const int x = *shootOff->a;
        const int y = *shootOff->b;
        if (x != y)
            line += QStringLiteral(" (shoot-off: %1-%2)").arg(x).arg(y);
        else
            line += QStringLiteral(" (shoot-off: %1-%2, closer: %3)").arg(x).arg(y).arg(*shootOff->aCloser ? aName : bName);
    }
    return line;
}

// Closed ends get one line each, such as "End 1: A 10 9 9 = 28   B 9 9 8 = 26   set 2-0"; arrows
// in an open draft are not listed.
QString MatchPlay::shareText() const
{
    QStringList lines;
    lines.append(QStringLiteral("Match: %1 v %2 (%3)").arg(aName, bName, matchStyleLabel(style)));
    for (int i = 0; i < ends.size(); ++i) {
        const MatchEnd &end = ends[i];
        QString line = QStringLiteral("End %1: ").arg(i + 1) + aName + QLatin1Char(' ') + joined(end.a)
                       + QStringLiteral(" = ") + QString::number(end.totalA()) + QStringLiteral("   ") + bName
                       + QLatin1Char(' ') + joined(end.b) + QStringLiteral(" = ") + QString::number(end.totalB());
        if (style == MatchStyle::recurveSets) {
            const auto [pa, pb] = end.setPoints();
            line += QStringLiteral("   set %1-%2").arg(pa).arg(pb);
        }
        lines.append(line);
    }
    lines.append(status());
    lines.append(QStringLiteral("Scored with Quivora"));
    return lines.join(QLatin1Char('\n'));
}
