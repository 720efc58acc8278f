/*
 * Calls the functions behind the profile forms, the account messages and the bow page with literal
 * input and compares what they return, without building a widget or a database. The tests share no
 * state and can run in any order. Some of them feed one result into the next call to show that a
 * change can be undone, as with the vane style keys and the weight conversion. Much of the input
 * is blank, unknown, duplicated or negative, because the fallbacks are part of what the screens
 * rely on.
 */
#include "features/profiles/profile_rules.h"
#include "features/profiles/ui/forms/arrow_form.h"

#include <gtest/gtest.h>

using namespace profiles;

TEST(ProfilesRules, PlainAuthMessages)
{
    const QString pair = QStringLiteral("That email and password don't match. Check them and try again, or tap \"Forgot password?\".");
    const QString code = QStringLiteral("That code isn't right, or it has expired. Check it, or tap \"Resend code\" for a new one.");
    const QString taken = QStringLiteral("There is already an account with this email. Switch to Sign in.");
    // Each raw server message is paired with the text shown for it, and different wordings of one
    // problem share a text. The word "Invalid" alone selects nothing: "Invalid OTP" becomes the
    // code message, while "Invalid email address" comes back as it is. An unknown message keeps
    // its capitals and markup.
    const std::pair<const char *, QString> cases[] = {
        {"Invalid login credentials", pair},
        {"Email not confirmed", QStringLiteral("This email hasn't been confirmed yet. Tap \"Resend code\" on the sign-up "
                                               "screen, then enter the 6-digit code we email you.")},
        {"Token has expired or is invalid", code},
        {"otp_expired", code},
        {"Invalid OTP", code},
        {"Invalid email address", QStringLiteral("Invalid email address")},
        {"User already registered", taken},
        {"This address has already been registered", taken},
        {"Server Said <b>No</b>", QStringLiteral("Server Said <b>No</b>")},
    };
    for (const auto &[server, shown] : cases)
        EXPECT_EQ(_plainAuthMessage(QString::fromUtf8(server)), shown) << server;
}

// Both functions return the problem to show, or nullopt when the input is acceptable.
TEST(ProfilesRules, EmailAndPasswordRules)
{
    const QString bad = QStringLiteral("That doesn't look like an email address. Check it for a typo.");
    // Surrounding spaces are ignored, so two spaces count as an empty field and the padded address
    // on the next line passes.
    EXPECT_EQ(emailProblem(QStringLiteral("  ")), QStringLiteral("Enter your email address."));
    EXPECT_EQ(emailProblem(QStringLiteral("  robin@example.com ")), std::nullopt);
    // In turn these have a one-letter ending, two at signs, an inner space and no at sign.
    for (const char *text : {"robin@example.c", "ro@bin@example.com", "rob in@example.com", "robin.example.com"})
        EXPECT_EQ(emailProblem(QString::fromUtf8(text)), bad) << text;

    const QString mix = QStringLiteral("Mix at least two of: lowercase, uppercase, numbers, symbols.");
    const QString length = QStringLiteral("At least 8 characters.");
    // Length is judged before variety: "aB1" mixes three kinds but has only three characters, so
    // it gets the length message, as the empty text does. "abcdefgh" is long enough but all
    // lowercase, and one digit or symbol makes it pass.
    const std::pair<const char *, std::optional<QString>> passwords[] = {
        {"abcdefgh", mix}, {"abcdefg1", std::nullopt}, {"abcdefg!", std::nullopt}, {"aB1", length}, {"", length}};
    for (const auto &[text, problem] : passwords)
        EXPECT_EQ(passwordProblem(QString::fromUtf8(text)), problem) << text;
}

TEST(ProfilesRules, SyncStatusText)
{
    const QString generic =
        QStringLiteral("The last sync did not finish. It will try again on its own, or tap the refresh icon.");
    const QString some = QStringLiteral(
        "Some of your data didn't sync this time. It'll try again next time, or tap the refresh icon.");
    // The arguments are whether a sync is running, the last error and the status text. Without an
    // error the status is shown as it is.
    EXPECT_EQ(syncStatusText({false, std::nullopt, QStringLiteral("Synced")}), QStringLiteral("Synced"));
    // A running sync hides the error left by the previous one.
    EXPECT_EQ(syncStatusText({true, QStringLiteral("Timeout"), QStringLiteral("Syncing…")}), QStringLiteral("Syncing…"));
    // Errors already written as sentences for the user pass through unchanged, here and in the
    // next check, whatever the status says. A technical one such as "HTTP 500" is replaced by the
    // generic sentence.
    EXPECT_EQ(syncStatusText({false, some, QStringLiteral("Synced")}), some);
    EXPECT_EQ(syncStatusText({false, QStringLiteral("Something went wrong syncing bows."), QString()}),
              QStringLiteral("Something went wrong syncing bows."));
    EXPECT_EQ(syncStatusText({false, QStringLiteral("HTTP 500"), QStringLiteral("Synced")}), generic);
}

TEST(ProfilesRules, PageSuffixesCountsAndPreferredClubs)
{
    // Only a count of one is singular, so zero reads "0 bows".
    EXPECT_EQ(gearCountText(1, 2), QStringLiteral("1 bow · 2 arrows"));
    EXPECT_EQ(gearCountText(0, 1), QStringLiteral("0 bows · 1 arrow"));
    // The name is added when the count is above one and a name exists; otherwise the suffix is
    // empty.
    EXPECT_EQ(nameSuffix(1, QStringLiteral("Robin")), QString());
    EXPECT_EQ(nameSuffix(2, QStringLiteral("Robin")), QStringLiteral(" · Robin"));
    EXPECT_EQ(nameSuffix(2, std::nullopt), QString());

    // The id "a" occurs twice, and the later entry, "New A", is the one found.
    const std::vector<ClubEntry> directory = {{QStringLiteral("a"), QStringLiteral("Old A"), {}, false},
                                              {QStringLiteral("b"), QStringLiteral("Shop B"), {}, true},
                                              {QStringLiteral("a"), QStringLiteral("New A"), {}, false}};
    // The result follows the order of the preferred ids, not of the directory, and an id the
    // directory lacks is dropped. So b, gone, a gives Shop B and then New A.
    const std::vector<ClubEntry> kept =
        resolvePreferredClubs(directory, {QStringLiteral("b"), QStringLiteral("gone"), QStringLiteral("a")});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, QStringLiteral("Shop B"));
    EXPECT_EQ(kept[1].name, QStringLiteral("New A"));
}

TEST(ProfilesRules, ArcherFormChoices)
{
    // The choice comes from the milliseconds: 347 gives 7, its last digit, and 0 gives 0.
    EXPECT_EQ(presetAvatarAt(QDateTime(QDate(2026, 1, 1), QTime(10, 0, 0, 347))), QStringLiteral("preset:7"));
    EXPECT_EQ(presetAvatarAt(QDateTime(QDate(2026, 1, 1), QTime(10, 0, 0, 0))), QStringLiteral("preset:0"));
    // A radius of 75 is shown as 250, while 0 is kept because it has a meaning of its own,
    // Everywhere.
    EXPECT_EQ(shownRadius(75), 250);
    EXPECT_EQ(shownRadius(0), 0);
    EXPECT_EQ(radiusLabel(0), QStringLiteral("Everywhere"));
    EXPECT_EQ(radiusLabel(1000), QStringLiteral("1,000 miles"));
    EXPECT_EQ(radiusLabel(150), QStringLiteral("150 miles"));
    // An unknown level is shown with both the title and the description of a beginner.
    EXPECT_EQ(experienceTitle(QStringLiteral("expert")), QStringLiteral("Beginner"));
    EXPECT_EQ(experienceDescription(QStringLiteral("expert")), experienceDescription(QStringLiteral("beginner")));
    EXPECT_EQ(sexLabel(QString()), QStringLiteral("—"));

    // The typed name is trimmed and comes first, then the second name, then "Archer". Text that
    // looks like an email address is never used as a name, not even when it was typed.
    EXPECT_EQ(storedArcherName(QStringLiteral("  Robin "), QStringLiteral("Sam")), QStringLiteral("Robin"));
    EXPECT_EQ(storedArcherName(QString(), QStringLiteral("Sam")), QStringLiteral("Sam"));
    EXPECT_EQ(storedArcherName(QString(), QStringLiteral("sam@example.com")), QStringLiteral("Archer"));
    EXPECT_EQ(storedArcherName(QStringLiteral("robin@x.com"), std::nullopt), QStringLiteral("Archer"));

    // The places are compared without surrounding spaces, and clearing the field asks for no
    // refresh.
    EXPECT_FALSE(locationRefreshNeeded(QStringLiteral("Austin, TX"), QStringLiteral(" Austin, TX ")));
    EXPECT_TRUE(locationRefreshNeeded(QStringLiteral("Austin, TX"), QStringLiteral("Dallas, TX")));
    EXPECT_FALSE(locationRefreshNeeded(QStringLiteral("Austin, TX"), QString()));
}

TEST(ProfilesRules, GearWeightsAndIcons)
{
    // True converts ounces to grams: 2.50 x 28.3495 is 70.87, shown as 71. Going back, 71 /
    // 28.3495 is 2.504, shown as 2.50, so switching units twice keeps the text.
    EXPECT_EQ(convertWeightText(QStringLiteral("2.50"), true), QStringLiteral("71"));
    EXPECT_EQ(convertWeightText(QStringLiteral("71"), false), QStringLiteral("2.50"));
    EXPECT_EQ(convertWeightText(QString(), true), QString());
    EXPECT_EQ(convertWeightText(QStringLiteral("0"), true), QStringLiteral("0"));
    // Here true says that the text is in grams. Negative and empty text is stored as 0.
    EXPECT_NEAR(storedOunces(QStringLiteral("100"), true), 3.5274, 1e-4);
    EXPECT_EQ(storedOunces(QStringLiteral("-4"), false), 0.0);
    EXPECT_EQ(storedOunces(QString(), true), 0.0);
    EXPECT_EQ(catalogGramsAsOunces(85), QStringLiteral("3.0"));
    // Only the category Other stores an icon, with box as its default. Another category stores
    // none even when one was chosen.
    EXPECT_EQ(storedGearIcon(QStringLiteral("Other"), std::nullopt), QStringLiteral("box"));
    EXPECT_EQ(storedGearIcon(QStringLiteral("Other"), QStringLiteral("star")), QStringLiteral("star"));
    EXPECT_EQ(storedGearIcon(QStringLiteral("Quiver"), QStringLiteral("star")), std::nullopt);
}

TEST(ProfilesRules, VaneStyleKeys)
{
    const QMap<QString, QString> other{{QStringLiteral("nock"), QStringLiteral("pin")}};
    // The choice "helical2" is stored under two keys, the style and its degrees, and keys that
    // belong to other parts stay.
    QMap<QString, QString> stored = withVaneStyle(other, QStringLiteral("helical2"));
    EXPECT_EQ(stored.value(QStringLiteral("vaneStyle")), QStringLiteral("helical"));
    EXPECT_EQ(stored.value(QStringLiteral("helicalDegrees")), QStringLiteral("2"));
    EXPECT_EQ(stored.value(QStringLiteral("nock")), QStringLiteral("pin"));
    // Plain helical has to remove the degrees left from the earlier choice, or the arrow would
    // still read as 2°.
    stored = withVaneStyle(stored, QStringLiteral("helical"));
    EXPECT_EQ(stored.value(QStringLiteral("vaneStyle")), QStringLiteral("helical"));
    EXPECT_FALSE(stored.contains(QStringLiteral("helicalDegrees")));
    // An empty choice removes the style as well, which leaves exactly the map the test began with.
    stored = withVaneStyle(stored, QString());
    EXPECT_EQ(stored, other);
    EXPECT_EQ(vaneStyleLabel(QStringLiteral("helical2")), QStringLiteral("Helical 2°"));
}

#include "features/profiles/bow_page_rules.h"

TEST(ProfilesBowPageRules, EffectiveValuesRowsAndRigWeight)
{
    BowProfile bow;
    bow.name = QStringLiteral("Target");
    CatalogBow catalog;
    catalog.brand = QStringLiteral("Hoyt");
    catalog.model = QStringLiteral("RX-8");
    catalog.year = 2024;
    catalog.braceIn = 6.25;
    catalog.speedFps = 342;
    catalog.massWeightOz = 70.4;

    // With neither own nor catalog values the lengths fall back to 31 and 6.5, while speed stays
    // empty because no default is made up for it.
    EffectiveBow plain = effectiveBow(bow, std::nullopt);
    EXPECT_EQ(plain.ataIn, 31);
    EXPECT_EQ(plain.braceIn, 6.5);
    EXPECT_EQ(plain.speedFps, std::nullopt);
    EXPECT_EQ(plain.caption, bow.displayName());
    // The bow's own numbers win over the catalog's: speed is 280, not 342. Brace height was not
    // set on the bow, so the catalog's 6.25 replaces the default.
    bow.axleToAxleIn = 33;
    bow.arrowSpeedFps = 280;
    const EffectiveBow mixed = effectiveBow(bow, catalog);
    EXPECT_EQ(mixed.make, QStringLiteral("Hoyt"));
    EXPECT_EQ(mixed.ataIn, 33);
    EXPECT_EQ(mixed.braceIn, 6.25);
    EXPECT_EQ(mixed.speedFps, 280);
    EXPECT_EQ(mixed.caption, catalog.label());

    // Looking up a missing label in this map gives an empty string, so the Make / model check
    // below also holds when there is no such row.
    std::map<QString, QString> rows;
    for (const auto &[label, value] : bowSpecRows(bow, catalog))
        rows[label] = value;
    EXPECT_EQ(rows[QStringLiteral("Axle to axle")], QStringLiteral("33.00 in"));
    EXPECT_EQ(rows[QStringLiteral("Brace height")], QStringLiteral("6.25 in (maker's)"));
    EXPECT_EQ(rows[QStringLiteral("Bow weight")], QStringLiteral("70.4 oz"));
    EXPECT_EQ(rows[QStringLiteral("Click value")], QStringLiteral("1/64 in assumed"));
    EXPECT_EQ(rows[QStringLiteral("Make / model")], QString());

    EXPECT_EQ(rigWeightText(std::nullopt, {}), std::nullopt);
    // 70.4 + 4.0 gives 74.4. The two accessories without a weight are left out of the sum but
    // counted in the lower-bound note.
    const RigWeightText partial = *rigWeightText(70.4, {4.0, std::nullopt, std::nullopt});
    EXPECT_EQ(partial.title, QStringLiteral("~74.4 oz estimated rig weight"));
    EXPECT_EQ(partial.breakdown, QStringLiteral("70.4 oz bow (maker's published mass weight) + 4.0 oz accessories"));
    EXPECT_EQ(partial.lowerBound, QStringLiteral("2 of 3 accessories have no weight on file, so this total is a lower bound."));
    // One accessory is enough to get a text back even though no weight is known. Only a missing
    // bow weight together with an empty list gives nullopt.
    const RigWeightText none = *rigWeightText(std::nullopt, {std::nullopt});
    EXPECT_EQ(none.title, QStringLiteral("Rig weight not available yet"));
    EXPECT_EQ(none.breakdown, QStringLiteral("bow's own weight isn't in the catalog yet"));
    EXPECT_EQ(none.lowerBound, QStringLiteral("1 of 1 accessory has no weight on file, so this total is a lower bound."));
    // A stored weight of 0 counts as not entered, so the catalog's 85 g is used: 85 / 28.3495 is
    // 2.998 oz.
    EXPECT_NEAR(*accessoryOunces(0, 85), 2.998, 1e-3);
    EXPECT_EQ(accessoryOunces(0, std::nullopt), std::nullopt);

    // The second argument is a position and the third the colour. No colour removes the entry, and
    // a position past the end appends, so setting position 1 of an empty list gives {5} without a
    // gap.
    EXPECT_EQ(withStringColor({1, 2}, 0, std::nullopt), QList<qint64>({2}));
    EXPECT_EQ(withStringColor({}, 1, 5), QList<qint64>({5}));
    EXPECT_EQ(withStringColor({1}, 1, 5), QList<qint64>({1, 5}));
}
