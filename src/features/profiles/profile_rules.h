#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Texts, choices and input rules of the profile screens. Pure functions, so the
// screens stay thin and the rules are tested without a window.
namespace profiles {

// What the "Your data" row knows of the sync service.
struct SyncSnapshot
{
    bool running = false;
    std::optional<QString> lastProblem;
    QString status;
};

// One line for the "Your data" row.
QString syncStatusText(const SyncSnapshot &sync);

// The authentication server's message as the sentence shown on the account card.
QString _plainAuthMessage(const QString &serverText);
// Whether the backend's text says the address has not confirmed its sign-up yet.
bool saysEmailNotConfirmed(const QString &serverText);

// Sign-up input rules; nothing when the input is fine.
std::optional<QString> emailProblem(const QString &text);
std::optional<QString> passwordProblem(const QString &text);

// A club or pro shop of the directory, as the preferred list shows it.
struct ClubEntry
{
    QString id;
    QString name;
    QString location;
    bool isShop = false;
};
// The preferred ids (newest first) found in the loaded directory, in that order;
// a later directory entry with the same id replaces an earlier one.
std::vector<ClubEntry> resolvePreferredClubs(const std::vector<ClubEntry> &directory, const QStringList &preferredIds);

// "1 bow · 2 arrows".
QString gearCountText(int bows, int arrows);
// " · Name" after the section titles when two or more archers exist and one is active.
QString nameSuffix(int archerCount, const std::optional<QString> &activeName);

// The archer form's choices, stored exactly as listed.
QStringList archerStyles();
QStringList archerSexes();
QString sexLabel(const QString &sex);
std::vector<int> radiusChoices();
QString radiusLabel(int miles);
// The picker's shown radius: the stored one when offered, else 250.
int shownRadius(int miles);
QStringList experienceLevels();
QString experienceTitle(const QString &level);
QString experienceDescription(const QString &level);

// "preset:" + the millisecond of `now` modulo 10.
QString presetAvatarAt(const QDateTime &now);
// The name a save stores: the trimmed name unless empty or holding "@", then the
// suggestion under the same test, else "Archer".
QString storedArcherName(const QString &name, const std::optional<QString> &suggested);
// A save refreshes the event calendar when the trimmed location changed and is not empty.
bool locationRefreshNeeded(const QString &storedLocation, const QString &newLocation);

// Gear weights are kept in ounces.
inline constexpr double gramsPerOunce = 28.3495;
// The weight field's text after switching units; unchanged unless it reads above 0.
QString convertWeightText(const QString &text, bool toGrams);
// The ounces a save stores from the field (negative weights store 0).
double storedOunces(const QString &text, bool grams);
// A catalog weight in grams as the field text in ounces ("3.0" for 85 g).
QString catalogGramsAsOunces(double grams);

QStringList gearCategories();
QStringList otherIconKeys();
// The icon a save stores: the chosen key (or "box") for "Other", else none.
std::optional<QString> storedGearIcon(const QString &category, const std::optional<QString> &icon);

// A measurement field's first text: empty for none or 0, else with fixed decimals.
QString initialMeasure(std::optional<double> value, int decimals);

} // namespace profiles
