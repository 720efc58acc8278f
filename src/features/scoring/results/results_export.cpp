/*
 * Writes scored rounds as a CSV of totals, a CSV of single arrows, or JSON. The build method picks
 * the writer from the file kind, and fileName and mimeType switch on the same kind, so a new kind
 * has to be added to all three. Both CSV writers collect lines of QVariant values and leave
 * escaping to cell, with an invalid QVariant standing for an empty cell. The JSON goes through a
 * small writer that tracks nesting and commas. Indexes are stored from zero and written from one
 * wherever they appear.
 */
#include "features/scoring/results/results_export.h"

#include "features/scoring/results/round_shape.h"
#include "features/scoring/scoring_system.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {

// CSV lines end in CR LF, as RFC 4180 describes, whatever the platform.
const QString kLineEnd = QStringLiteral("\r\n");

// Asks the round itself, not its shape, whether it is 3D. A round of unknown format that merely
// reads as target by target therefore shows its stored format id here.
QString formatColumn(const ShootRound &round, const RoundShape &shape)
{
    if (round.isThreeD())
        return QStringLiteral("3D (") + ScoringSystem::byId(round.scoringSystem).name() + QLatin1Char(')');
    return shape.formatName;
}

QString csv(const QList<QVariant> &header, const QList<QList<QVariant>> &lines)
{
    // Every line gets the line end, the last one too, and with no lines the header still stands
    // alone.
    QString text = ResultsExport::row(header) + kLineEnd;
    for (const QList<QVariant> &line : lines)
        text += ResultsExport::row(line) + kLineEnd;
    return text;
}

QList<QVariant> texts(std::initializer_list<const char *> items)
{
    QList<QVariant> out;
    for (const char *item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

// A JSON string literal with standard escaping; characters outside ASCII as they are.
QString quoted(const QString &text)
{
    // Qt escapes the text as the sole member of an array, and the outer brackets are then cut off:
    // ["a"] becomes "a" with its quotes kept.
    const QByteArray doc = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(doc.mid(1, doc.size() - 2));
}

// A tiny writer of two-space indented JSON that keeps member order.
class JsonWriter
{
public:
    // Starts an object or array. The bracket is added as an item of the enclosing level first, and
    // only then does the depth grow, so commas and indentation are those of the parent. Each open
    // needs a matching close.
    void open(QChar bracket, const QString &key = {})
    {
        item(key, QString(bracket));
        ++_depth;
        _empty.append(true);
    }
    void close(QChar bracket)
    {
        // The depth drops before the indent is taken, so the closing bracket lines up with the
        // line that opened it.
        --_depth;
        const bool empty = _empty.takeLast();
        // A container without members closes on its opening line, giving [] or {}.
        if (empty) {
            _lines.last() += bracket;
            return;
        }
        _lines.append(indent() + bracket);
    }
    void value(const QString &key, const QString &json) { item(key, json); }
    QString text() const
    {
        QString out;
        for (int i = 0; i < _lines.size(); ++i) {
            out += _lines[i];
            if (i + 1 < _lines.size())
                out += QLatin1Char('\n');
        }
        return out;
    }

private:
    QString indent() const { return QString(2 * _depth, QLatin1Char(' ')); }
    // Adds one line, first putting a comma after the previous sibling if there is one. The first
    // item of a level finds its flag true, skips the comma and clears the flag; the second then
    // adds the comma. The root has no enclosing level, so it gets neither.
    void item(const QString &key, const QString &json)
    {
        if (!_empty.isEmpty()) {
            if (!_empty.last())
                appendComma();
            _empty.last() = false;
        }
        // A null key marks an array member and leaves out the name. The json text is inserted as
        // it is, so callers must quote strings beforehand.
        _lines.append(indent() + (key.isNull() ? QString() : quoted(key) + QStringLiteral(": ")) + json);
    }
    void appendComma()
    {
        // The previous sibling line at this depth ends with its value or closing bracket.
        _lines.last() += QLatin1Char(',');
    }

    QStringList _lines;
    // One flag per open container, innermost last: true until its first item is added.
    QList<bool> _empty;
    int _depth = 0;
};

} // namespace

QString ResultsExport::cell(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    QString text = value.toString();
    // Only texts are guarded. A negative number has another type and stays a plain number.
    if (value.typeId() == QMetaType::QString && !text.isEmpty()) {
        const QChar c = text.front();
        if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@')
            || c == QLatin1Char('\t') || c == QLatin1Char('\r'))
            text.prepend(QLatin1Char('\''));
    }
    // Quoting comes after the guard, so the apostrophe ends up inside the quotes: =A,B becomes
    // "'=A,B".
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair goes on; the other way round would double
        // the outer pair too.
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

QString ResultsExport::row(const QList<QVariant> &values)
{
    QStringList cells;
    for (const QVariant &v : values)
        cells.append(cell(v));
    return cells.join(QLatin1Char(','));
}

QString ResultsExport::date(const QDateTime &time)
{
    // The conversion to local time must come before the date is taken, since a time near midnight
    // can fall on another day in UTC.
    const QDate d = time.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// One line per archer and round. The values are matched to the header by position alone, so both
// lists must change together.
QString ResultsExport::summaryCsv(const QList<ShootRound> &rounds)
{
    QList<QList<QVariant>> lines;
    for (const ShootRound &round : rounds) {
        const RoundShape shape = RoundShape::of(round);
        for (const RoundArcher &archer : round.archers) {
            QList<QVariant> line{date(round.startedAt), round.name, formatColumn(round, shape), round.location,
                                 archer.name};
            // For 3D the count is of scored targets, and the X count and possible score stay empty
            // rather than 0.
            if (shape.threeD) {
                line << int(archer.scores.size()) << archer.total() << QVariant() << QVariant();
            } else {
                // The possible score is empty when the format is unknown.
                line << archer.arrowsShot() << archer.total() << archer.xCount()
                     << (shape.possible ? QVariant(*shape.possible) : QVariant());
            }
            lines.append(line);
        }
    }
    return csv(texts({"Date", "Round", "Format", "Location", "Archer", "Arrows or targets scored", "Total",
                      "X count", "Possible"}),
               lines);
}

QString ResultsExport::arrowsCsv(const QList<ShootRound> &rounds)
{
    QList<QList<QVariant>> lines;
    for (const ShootRound &round : rounds) {
        const RoundShape shape = RoundShape::of(round);
        const QString day = date(round.startedAt);
        const QString format = formatColumn(round, shape);
        for (const RoundArcher &archer : round.archers) {
            if (shape.threeD) {
                // A 3D target gives one line with arrow number 1, and has no X or distance.
                for (const auto &[target, points] : archer.scores)
                    lines.append({day, round.name, format, archer.name, target + 1, 1, points, QVariant(), QVariant()});
                continue;
            }
            for (const auto &[endIndex, end] : archer.ends) {
                const QString distance = shape.legLabel(endIndex);
                // An X keeps its number in the value column and is marked in a column of its own,
                // so values can still be summed.
                for (const auto &[arrowIndex, shot] : end)
                    lines.append({day, round.name, format, archer.name, endIndex + 1, arrowIndex + 1, shot.value,
                                  shot.isX ? QVariant(QStringLiteral("X")) : QVariant(),
                                  distance.isEmpty() ? QVariant() : QVariant(distance)});
            }
        }
    }
    return csv(texts({"Date", "Round", "Format", "Archer", "End or target", "Arrow in end", "Value", "X", "Distance"}),
               lines);
}

QString ResultsExport::json(const QList<ShootRound> &rounds)
{
    JsonWriter w;
    w.open(QLatin1Char('{'));
    w.value(QStringLiteral("exportedBy"), quoted(QStringLiteral("Quivora")));
    w.open(QLatin1Char('['), QStringLiteral("rounds"));
    for (const ShootRound &round : rounds) {
        const RoundShape shape = RoundShape::of(round);
        w.open(QLatin1Char('{'));
        w.value(QStringLiteral("name"), quoted(round.name));
        w.value(QStringLiteral("date"), quoted(date(round.startedAt)));
        // This is the stored format id, not the display name used in the CSV files.
        w.value(QStringLiteral("format"), quoted(round.format));
        // Outside 3D this is a bare JSON null, not a quoted text.
        w.value(QStringLiteral("scoringSystem"),
                round.isThreeD() ? quoted(round.scoringSystem) : QStringLiteral("null"));
        w.value(QStringLiteral("location"), quoted(round.location));
        w.open(QLatin1Char('['), QStringLiteral("archers"));
        for (const RoundArcher &archer : round.archers) {
            w.open(QLatin1Char('{'));
            w.value(QStringLiteral("name"), quoted(archer.name));
            w.value(QStringLiteral("total"), QString::number(archer.total()));
            if (shape.threeD) {
                // Targets form an object keyed by target number, so index 0 appears under "1" and
                // unscored targets are simply absent.
                w.open(QLatin1Char('{'), QStringLiteral("targets"));
                for (const auto &[target, points] : archer.scores)
                    w.value(QString::number(target + 1), QString::number(points));
                w.close(QLatin1Char('}'));
            } else {
                w.value(QStringLiteral("xCount"), QString::number(archer.xCount()));
                w.open(QLatin1Char('['), QStringLiteral("ends"));
                for (const auto &[endIndex, end] : archer.ends) {
                    w.open(QLatin1Char('['));
                    // An X is written as the text "X" in place of its value, so one end can mix
                    // types, as in "X", 10, 9. Readers must accept both.
                    for (const auto &[arrowIndex, shot] : end)
                        w.value({}, shot.isX ? quoted(QStringLiteral("X")) : QString::number(shot.value));
                    w.close(QLatin1Char(']'));
                }
                w.close(QLatin1Char(']'));
            }
            w.close(QLatin1Char('}'));
        }
        w.close(QLatin1Char(']'));
        w.close(QLatin1Char('}'));
    }
    w.close(QLatin1Char(']'));
    w.close(QLatin1Char('}'));
    return w.text();
}

QString ResultsExport::fileName(ResultsFile file, const QString &baseName)
{
    switch (file) {
    case ResultsFile::summaryCsv:
        return baseName + QStringLiteral("-totals.csv");
    case ResultsFile::arrowsCsv:
        return baseName + QStringLiteral("-arrows.csv");
    case ResultsFile::json:
        return baseName + QStringLiteral(".json");
    }
    // Reached only by a value outside the enumerators; the base name then goes without an
    // extension.
    return baseName;
}

QString ResultsExport::mimeType(ResultsFile file)
{
    return file == ResultsFile::json ? QStringLiteral("application/json") : QStringLiteral("text/csv");
}

QString ResultsExport::build(ResultsFile file, const QList<ShootRound> &rounds)
{
    switch (file) {
    case ResultsFile::summaryCsv:
        return summaryCsv(rounds);
    case ResultsFile::arrowsCsv:
        return arrowsCsv(rounds);
    case ResultsFile::json:
        return json(rounds);
    }
    return {};
}
