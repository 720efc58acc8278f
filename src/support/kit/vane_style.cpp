/*
 * Translates between the picker's vane-style keys, their kind and angle parts, and the texts shown
 * for them, and separately reads a fletching profile out of free text. Keys are plain strings, so
 * parse and keyFor must agree on the "helical:N" form. Unknown input does not fail: it falls back
 * to empty results, defaults or the key itself.
 */
#include "support/kit/vane_style.h"

#include <QRegularExpression>

VaneStyle::Parsed VaneStyle::parse(const QString &key)
{
    // Only the start of the key is compared, so a helical key with an unusable angle keeps its
    // kind: "helical:5" gives helical without an angle.
    if (key.startsWith(QLatin1String("helical"))) {
        Parsed parsed{std::nullopt, QStringLiteral("helical")};
        const qsizetype colon = key.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            QString rest = key.mid(colon + 1);
            // Extra colons are dropped before the number is read, so "helical::2" still gives
            // angle 2.
            rest.remove(QLatin1Char(':'));
            bool ok = false;
            const int angle = rest.toInt(&ok);
            if (ok && angle >= 1 && angle <= 3)
                parsed.angle = angle;
        }
        return parsed;
    }
    if (key == QLatin1String("straight") || key == QLatin1String("offset"))
        return Parsed{std::nullopt, key};
    return {};
}

QStringList VaneStyle::optionsFor(const QString &current)
{
    QStringList keys{QString(), QStringLiteral("straight"), QStringLiteral("offset"), QStringLiteral("helical:1"),
                     QStringLiteral("helical:2"), QStringLiteral("helical:3")};
    // The key without an angle is offered only while it is the current value, so an existing
    // choice stays selectable without being suggested to others.
    if (current == QLatin1String("helical"))
        keys.append(current);
    return keys;
}

QString VaneStyle::keyFor(const std::optional<QString> &kind, std::optional<int> angle)
{
    // An absent kind compares unequal to every text and ends in the empty key. The angle is
    // written without a range check: 7 gives "helical:7", which parse reads back without an angle.
    if (kind == QLatin1String("helical"))
        return angle ? QStringLiteral("helical:%1").arg(*angle) : QStringLiteral("helical");
    if (kind == QLatin1String("straight") || kind == QLatin1String("offset"))
        return *kind;
    return QString();
}

QString VaneStyle::label(const QString &key)
{
    if (key.isEmpty())
        return QStringLiteral("Not set");
    if (key == QLatin1String("straight"))
        return QStringLiteral("Straight");
    if (key == QLatin1String("offset"))
        return QStringLiteral("Offset");
    // The exact comparison guarantees that the last character is the angle digit put into the
    // label.
    if (key == QLatin1String("helical:1") || key == QLatin1String("helical:2") || key == QLatin1String("helical:3"))
        return QStringLiteral("Helical %1°").arg(key.back());
    if (key == QLatin1String("helical"))
        return QStringLiteral("Helical (angle not set)");
    return key;
}

std::optional<QString> VaneStyle::subtitle(const QString &key)
{
    if (key == QLatin1String("straight"))
        return QStringLiteral("In line with the shaft: no spin");
    if (key == QLatin1String("offset"))
        return QStringLiteral("Straight, set at a slight angle to the shaft");
    if (key == QLatin1String("helical:1"))
        return QStringLiteral("Gentle twist around the shaft");
    if (key == QLatin1String("helical:2"))
        return QStringLiteral("Medium twist around the shaft");
    if (key == QLatin1String("helical:3"))
        return QStringLiteral("Strong twist around the shaft");
    return std::nullopt;
}

FletchingProfile FletchingRules::parse(const QString &spec)
{
    // The pattern may match anywhere in the text and needs the "in" after the length. "4 x 3 in
    // vanes" gives count 4 and length 3; without a match both defaults stay.
    static const QRegularExpression pattern(QStringLiteral(R"((\d+)\s*x\s*(\d+(?:\.\d+)?)\s*in)"));
    const QString text = spec.toLower();
    FletchingProfile profile;
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        bool ok = false;
        const int count = match.captured(1).toInt(&ok);
        profile.count = ok && count >= 1 && count <= 8 ? count : 3;
        profile.length = match.captured(2).toDouble();
    }
    // The first match wins, so a text with both "feather" and "low profile" is a feather.
    if (text.contains(QLatin1String("feather")))
        profile.kind = QStringLiteral("feather");
    else if (text.contains(QLatin1String("low profile")))
        profile.kind = QStringLiteral("low");
    else if (text.contains(QLatin1String("bare")))
        profile.kind = QStringLiteral("bare");
    profile.broadhead = text.contains(QLatin1String("broadhead"));
    return profile;
}
