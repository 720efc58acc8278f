/*
 * Decides the texts, choices and stored values of the profile screens from plain arguments.
 * Nothing is kept between calls apart from compiled patterns, and only the given time is used, so
 * equal input gives equal output. Input checks return a message or nothing, while the save rules
 * return the value to store. Several lists are tied to functions that compare against the same
 * strings or numbers, so an entry and its comparisons must change together.
 */
#include "features/profiles/profile_rules.h"

#include "support/number_rules.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace profiles {

QString syncStatusText(const SyncSnapshot &sync)
{
    // A running sync shows its status even when an earlier problem is still recorded.
    if (sync.running || !sync.lastProblem)
        return sync.status;
    const QString &problem = *sync.lastProblem;
    // Only problems that open with these words are shown as they are; anything else gets the
    // general sentence below. The match is exact, so rewording either message at its source would
    // hide its detail.
    if (problem.startsWith(QLatin1String("Some of your data")) || problem.startsWith(QLatin1String("Something went wrong syncing")))
        return problem;
    return QStringLiteral("The last sync did not finish. It will try again on its own, or tap the refresh icon.");
}

bool saysEmailNotConfirmed(const QString &serverText)
{
    return serverText.toLower().contains(QLatin1String("email not confirmed"));
}

// Compares in lower case and takes the first rule that fits, so the order decides when a message
// fits several. Unrecognised text is returned unchanged, in its original case.
QString _plainAuthMessage(const QString &serverText)
{
    const QString text = serverText.toLower();
    const auto has = [&text](const char *part) { return text.contains(QLatin1String(part)); };
    if (has("rate limit") || has("too many requests"))
        return QStringLiteral("Too many codes or tries for this email. Wait up to an hour, then try again.");
    if (has("invalid login credentials"))
        return QStringLiteral("That email and password don't match. Check them and try again, or tap \"Forgot password?\".");
    if (saysEmailNotConfirmed(serverText))
        return QStringLiteral("This email hasn't been confirmed yet. Tap \"Resend code\" on the sign-up screen, then "
                              "enter the 6-digit code we email you.");
    // "invalid" alone is too broad, so the text must also mention a token or otp. "Token has
    // expired or is invalid" fits, while "Invalid email" falls through.
    if ((has("token has expired") || has("otp_expired") || has("invalid")) && (has("token") || has("otp")))
        return QStringLiteral("That code isn't right, or it has expired. Check it, or tap \"Resend code\" for a new one.");
    if (has("already registered") || has("already been registered"))
        return QStringLiteral("There is already an account with this email. Switch to Sign in.");
    return serverText;
}

std::optional<QString> emailProblem(const QString &text)
{
    // Only this trimmed copy is checked, and it is not handed back, so a caller that wants the
    // spaces gone must trim as well.
    const QString email = text.trimmed();
    if (email.isEmpty())
        return QStringLiteral("Enter your email address.");
    // One @, no white space, and a dot in the domain with at least two characters after it: a
    // domain of "b.co" passes, "b.c" does not.
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]{2,}$"));
    if (!pattern.match(email).hasMatch())
        return QStringLiteral("That doesn't look like an email address. Check it for a typo.");
    return std::nullopt;
}

std::optional<QString> passwordProblem(const QString &text)
{
    // The password is not trimmed, so spaces count towards the length.
    if (text.size() < 8)
        return QStringLiteral("At least 8 characters.");
    static const QRegularExpression classes[] = {
        QRegularExpression(QStringLiteral("[a-z]")), QRegularExpression(QStringLiteral("[A-Z]")),
        QRegularExpression(QStringLiteral("[0-9]")), QRegularExpression(QStringLiteral("[^a-zA-Z0-9]"))};
    // Counts how many kinds of character occur, not how often. "password" has one kind and is
    // refused; "password1" has two and passes. The last pattern takes everything outside a-z, A-Z
    // and 0-9, so a space or an accented letter counts as a symbol.
    const auto present = std::count_if(std::begin(classes), std::end(classes),
                                       [&text](const QRegularExpression &re) { return re.match(text).hasMatch(); });
    if (present < 2)
        return QStringLiteral("Mix at least two of: lowercase, uppercase, numbers, symbols.");
    return std::nullopt;
}

std::vector<ClubEntry> resolvePreferredClubs(const std::vector<ClubEntry> &directory, const QStringList &preferredIds)
{
    QHash<QString, ClubEntry> byId;
    for (const ClubEntry &club : directory)
        byId.insert(club.id, club);
    std::vector<ClubEntry> out;
    // Walking the ids rather than the directory gives the result the user's order. Ids not in the
    // directory are skipped, so the result can be shorter than the list, and an empty directory
    // gives an empty result.
    for (const QString &id : preferredIds)
        if (const auto it = byId.constFind(id); it != byId.constEnd())
            out.push_back(*it);
    return out;
}

QString gearCountText(int bows, int arrows)
{
    // Each arg fills the lowest marker left, so the calls must stay in this order. Only 1 is
    // singular: 1 and 0 give "1 bow · 0 arrows".
    return QStringLiteral("%1 bow%2 · %3 arrow%4")
        .arg(bows)
        .arg(bows == 1 ? QString() : QStringLiteral("s"))
        .arg(arrows)
        .arg(arrows == 1 ? QString() : QStringLiteral("s"));
}

QString nameSuffix(int archerCount, const std::optional<QString> &activeName)
{
    if (archerCount >= 2 && activeName)
        return QStringLiteral(" · ") + *activeName;
    return {};
}

QStringList archerStyles()
{
    return {QStringLiteral("Compound"), QStringLiteral("Recurve (Olympic)"), QStringLiteral("Barebow"),
            QStringLiteral("Traditional"), QStringLiteral("Crossbow")};
}

QStringList archerSexes()
{
    // The empty first entry means no answer was given; sexLabel shows it as a dash.
    return {QString(), QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Prefer not to say")};
}

QString sexLabel(const QString &sex)
{
    return sex.isEmpty() ? QStringLiteral("—") : sex;
}

std::vector<int> radiusChoices()
{
    // 0 stands for no limit, which radiusLabel words as "Everywhere", and comes last as the widest
    // choice.
    return {50, 100, 150, 250, 500, 1000, 0};
}

QString radiusLabel(int miles)
{
    if (miles == 0)
        return QStringLiteral("Everywhere");
    // QString::number writes no thousands separator, so the one choice that needs it is spelled
    // out.
    if (miles == 1000)
        return QStringLiteral("1,000 miles");
    return QString::number(miles) + QStringLiteral(" miles");
}

int shownRadius(int miles)
{
    const std::vector<int> offered = radiusChoices();
    // A stored 200 is shown as 250, while 0 is in the list and stays 0. Only the shown value
    // changes here.
    return std::find(offered.begin(), offered.end(), miles) != offered.end() ? miles : 250;
}

QStringList experienceLevels()
{
    return {QStringLiteral("youth"), QStringLiteral("beginner"), QStringLiteral("intermediate"), QStringLiteral("advanced")};
}

QString experienceTitle(const QString &level)
{
    if (level == QLatin1String("youth"))
        return QStringLiteral("Youth");
    if (level == QLatin1String("intermediate"))
        return QStringLiteral("Intermediate");
    if (level == QLatin1String("advanced"))
        return QStringLiteral("Advanced");
    // An empty or unknown level reads as Beginner. experienceDescription falls back the same way,
    // so title and description stay in step.
    return QStringLiteral("Beginner");
}

QString experienceDescription(const QString &level)
{
    if (level == QLatin1String("youth"))
        return QStringLiteral("Everything Beginner has, plus a Youth archery guide at the top of Coaching (for parents new "
                              "to the sport too: drills, what to expect, safety) and tuning and coaching content for a "
                              "young archer. Switch any time as skill grows.");
    if (level == QLatin1String("intermediate"))
        return QStringLiteral("Compact forms, with every tool in one list. Nothing is explained unprompted, but \"?\" icons "
                              "next to terms remain. Diagnostic tuning (bare-shaft, walk-back and the rest) stays under "
                              "\"show advanced workflows\" until you ask. Switch any time.");
    if (level == QLatin1String("advanced"))
        return QStringLiteral("Compact forms and no hints. Every tool and setting is here; only the ? icons and "
                              "explanations are hidden (the full glossary is still under Coaching > Archery terms & "
                              "concepts).");
    return QStringLiteral("Help icons next to archery terms, plain hints on every form, and a start-here path under Tools. "
                          "The core tools come first and the rest sit under \"More tools\". Switch to Intermediate or "
                          "Advanced any time.");
}

QString presetAvatarAt(const QDateTime &now)
{
    // Takes the last digit of the millisecond, 0 to 9 for a valid time: 437 ms gives "preset:7".
    return QStringLiteral("preset:") + QString::number(now.time().msec() % 10);
}

QString storedArcherName(const QString &name, const std::optional<QString> &suggested)
{
    const QString trimmed = name.trimmed();
    // A name holding "@" is passed over so that an email address does not become the archer's
    // name.
    if (!trimmed.isEmpty() && !trimmed.contains(QLatin1Char('@')))
        return trimmed;
    // The suggestion is tested and returned as it stands, without trimming.
    if (suggested && !suggested->isEmpty() && !suggested->contains(QLatin1Char('@')))
        return *suggested;
    return QStringLiteral("Archer");
}

bool locationRefreshNeeded(const QString &storedLocation, const QString &newLocation)
{
    const QString trimmed = newLocation.trimmed();
    // Only the new text is trimmed before comparing, and case matters. Clearing the location does
    // not ask for a refresh.
    return trimmed != storedLocation && !trimmed.isEmpty();
}

QString convertWeightText(const QString &text, bool toGrams)
{
    const std::optional<double> value = parseDecimal(text);
    // Text that is not a number, or not above 0, is left as typed rather than replaced.
    if (!value || *value <= 0)
        return text;
    // The result is rounded for the field: 10 oz becomes "283" g, and switching back gives "9.98"
    // oz.
    return toGrams ? fmt(*value * gramsPerOunce, 0) : fmt(*value / gramsPerOunce, 2);
}

double storedOunces(const QString &text, bool grams)
{
    const double value = parseNum(text, 0);
    const double ounces = grams ? value / gramsPerOunce : value;
    // The conversion comes first and the floor at 0 last, so both units obey it: 85 g stores about
    // 2.998 oz, and -2 stores 0.
    return std::max(0.0, ounces);
}

QString catalogGramsAsOunces(double grams)
{
    return fmt(grams / gramsPerOunce, 1);
}

QStringList gearCategories()
{
    return {QStringLiteral("Sight"), QStringLiteral("Scope / lens"), QStringLiteral("Peep"), QStringLiteral("Release"),
            QStringLiteral("Rest"), QStringLiteral("Front stabilizer"), QStringLiteral("Rear stabilizer / side bar"),
            QStringLiteral("Stabilizer mount / V-bar"), QStringLiteral("Quiver"), QStringLiteral("String & cables"),
            QStringLiteral("Dampeners"), QStringLiteral("Other")};
}

QStringList otherIconKeys()
{
    return {QStringLiteral("box"),       QStringLiteral("wrench"),    QStringLiteral("shield"),   QStringLiteral("bag"),
            QStringLiteral("cable"),     QStringLiteral("extension"), QStringLiteral("category"), QStringLiteral("star")};
}

std::optional<QString> storedGearIcon(const QString &category, const std::optional<QString> &icon)
{
    // Must match the spelling in gearCategories. Moving an item to another category drops its
    // chosen icon.
    if (category != QLatin1String("Other"))
        return std::nullopt;
    return icon && !icon->isEmpty() ? *icon : QStringLiteral("box");
}

QString initialMeasure(std::optional<double> value, int decimals)
{
    // Only an exact 0 counts as unset; a negative value is still written out.
    if (!value || *value == 0)
        return {};
    return fmt(*value, decimals);
}

} // namespace profiles
