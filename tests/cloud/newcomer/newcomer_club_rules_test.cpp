// The club directory's filter, order and texts, the details' links and the
// editor's rules, without any window.

#include "features/clubs/club_directory.h"
#include "features/clubs/club_draft.h"
#include "features/clubs/club_links.h"
#include "features/events/geocoder.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace clubs;

namespace {

// The pair is latitude, then longitude. Without it both stay as ArcheryClub sets them, which
// stands for a club whose place is unknown.
ArcheryClub entry(const QString &name, const QString &location = {}, std::optional<std::pair<double, double>> at = {},
                  ClubKind kind = ClubKind::club)
{
    ArcheryClub club;
    club.name = name;
    club.location = location;
    club.kind = kind;
    if (at) {
        club.lat = at->first;
        club.lon = at->second;
    }
    return club;
}

// A Listing holds an index, not a club, so the list given here must be the one that visibleClubs
// was called with.
QStringList names(const QList<ArcheryClub> &clubs, const std::vector<Listing> &listings)
{
    QStringList out;
    for (const Listing &listing : listings)
        out << clubs.at(listing.index).name;
    return out;
}

// Home at the equator; 1 degree of longitude there is 69.09 mi.
const Position home{0.0, 0.0};

// With the defaults nothing is filtered and there is no home to measure from. A radius of 0 means
// no limit.
DirectoryQuery query(const QString &text = {}, KindFilter kind = KindFilter::all, bool nearOnly = false,
                     std::optional<Position> at = std::nullopt, int radius = 0)
{
    DirectoryQuery q;
    q.query = text;
    q.kind = kind;
    q.nearOnly = nearOnly;
    q.home = at;
    q.radiusMiles = radius;
    return q;
}

} // namespace

TEST(NewcomerClubRules, FilterDistanceAndOrder)
{
    // Alpha lies half a degree from home, Zeta one and Far Field three; the other two have no
    // place. The small b in "bow barn" matters for the order by character codes, where B (66)
    // comes before b (98).
    const QList<ArcheryClub> clubs{entry(QStringLiteral("Zeta Range"), QStringLiteral("Dayton, OH"), {{0.0, 1.0}}),
                                   entry(QStringLiteral("bow barn"), QStringLiteral("Columbus"), std::nullopt, ClubKind::shop),
                                   entry(QStringLiteral("Alpha Archers"), QStringLiteral("Akron"), {{0.0, 0.5}}),
                                   entry(QStringLiteral("Beta Club"), {}, std::nullopt),
                                   entry(QStringLiteral("Far Field"), QStringLiteral("Reno"), {{0.0, 3.0}})};
    // About 69.09 mi. The last case cuts it to a radius of 69, so Zeta falls just outside and only
    // Alpha, at about 34.5 mi, stays.
    const double oneDegree = Geocoder::miles(0, 0, 0, 1.0);
    struct Case
    {
        const char *what;
        DirectoryQuery query;
        QStringList expected;
    };
    // The search cases together describe one substring test on the name, a blank and the location,
    // with case and outer blanks ignored: "ange dayt" is found in "zeta range dayton, oh", while
    // "zeta dayton" is not, because the words are not looked up one by one.
    const std::vector<Case> cases{
        {"no home keeps the directory's order", query(), {"Zeta Range", "bow barn", "Alpha Archers", "Beta Club", "Far Field"}},
        {"kind: clubs", query(QString(), KindFilter::clubs), {"Zeta Range", "Alpha Archers", "Beta Club", "Far Field"}},
        {"kind: shops", query(QString(), KindFilter::shops), {"bow barn"}},
        {"search ignores case and blanks", query(QStringLiteral("  BOW ")), {"bow barn"}},
        {"search across name and location", query(QStringLiteral("range dayton")), {"Zeta Range"}},
        {"search in the location alone", query(QStringLiteral("COLUMBUS")), {"bow barn"}},
        {"search with a blank inside the name", query(QStringLiteral("alpha arch")), {"Alpha Archers"}},
        {"search that runs past the location", query(QStringLiteral("dayton, oh zeta")), {}},
        {"search across the blank, starting inside the name", query(QStringLiteral("ange dayt")), {"Zeta Range"}},
        {"search across the blank, a word short of the name's end", query(QStringLiteral("zeta dayton")), {}},
        {"near only without a home lets all pass", query(QString(), KindFilter::all, true, std::nullopt, 100),
         {"Zeta Range", "bow barn", "Alpha Archers", "Beta Club", "Far Field"}},
        {"with a home: nearest first, then by name by character codes",
         query(QString(), KindFilter::all, false, home, 100),
         {"Alpha Archers", "Zeta Range", "Far Field", "Beta Club", "bow barn"}},
        {"radius 0 lets all pass", query(QString(), KindFilter::all, true, home, 0),
         {"Alpha Archers", "Zeta Range", "Far Field", "Beta Club", "bow barn"}},
        {"farther than the radius or without a place drops", query(QString(), KindFilter::all, true, home, int(oneDegree)),
         {"Alpha Archers"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(clubs, visibleClubs(clubs, c.query)), c.expected) << c.what;

    // An entry exactly as far as a whole-mile radius stays: find a longitude whose
    // distance is a whole number of miles.
    int radius = 0;
    double edge = 0;
    // Stops at the first whole number that some longitude hits exactly. The upper bound of 5
    // degrees is about 345 mi, beyond the largest value tried, 299.
    for (int miles = 100; miles < 300 && !radius; ++miles) {
        double low = 0, high = 5;
        // Halves the interval while low stays at or below the wanted distance and high above it.
        // 200 rounds are more than enough to bring the two to neighbouring doubles.
        for (int i = 0; i < 200; ++i) {
            const double mid = (low + high) / 2;
            (Geocoder::miles(0, 0, 0, mid) <= miles ? low : high) = mid;
        }
        // The exact comparison is needed: a distance a hair under the radius would pass the filter
        // even if the limit itself were excluded.
        if (Geocoder::miles(0, 0, 0, low) == double(miles)) {
            radius = miles;
            edge = low;
        }
    }
    // Without a hit the check below would run with radius 0, which lets everything pass and would
    // prove nothing.
    ASSERT_GT(radius, 0);
    const QList<ArcheryClub> onEdge{entry(QStringLiteral("Edge"), {}, {{0.0, edge}})};
    EXPECT_EQ(visibleClubs(onEdge, query(QString(), KindFilter::all, true, home, radius)).size(), std::size_t(1));
}

TEST(NewcomerClubRules, SubtitleAndChip)
{
    ArcheryClub club = entry(QStringLiteral("Oak"), QStringLiteral("Columbus, OH"));
    club.rangeTypes = {QStringLiteral("Indoor"), QStringLiteral("3D")};
    // Parts are joined with a dot between them, and the distance is rounded to whole miles: 12.5
    // shows as 13, and 2.4 below as 2.
    EXPECT_EQ(clubSubtitle(club, 12.5), QStringLiteral("Columbus, OH · Indoor, 3D · 13 mi away"));
    EXPECT_EQ(clubSubtitle(club, std::nullopt), QStringLiteral("Columbus, OH · Indoor, 3D"));
    // The range types are still set on the club, but a shop's subtitle leaves them out.
    club.kind = ClubKind::shop;
    EXPECT_EQ(clubSubtitle(club, 2.4), QStringLiteral("Columbus, OH · 2 mi away"));
    // With no location, no distance and no range types to show, the result is empty, with no stray
    // separators.
    club.location.clear();
    EXPECT_EQ(clubSubtitle(club, std::nullopt), QString());
    EXPECT_EQ(nearChipLabel(50, QStringLiteral("Columbus, OH")), QStringLiteral("Within 50 mi of Columbus, OH"));
}

TEST(NewcomerClubRules, LinksOpenOnlyWhatIsSafe)
{
    const QString page = QStringLiteral("Couldn't open that page. Check that a web browser is set up on this device.");
    struct Case
    {
        const char *kind;
        QString text;
        std::optional<QString> url;
        QString message;
    };
    // A web address without a scheme gets https, and schemes other than http and https in these
    // cases give no link. A question mark makes a phone number invalid, whereas in an e-mail
    // address it is percent-encoded.
    const std::vector<Case> cases{
        {"web", QStringLiteral("example.org"), QStringLiteral("https://example.org"), page},
        {"web", QStringLiteral("http://example.org/club"), QStringLiteral("http://example.org/club"), page},
        {"web", QStringLiteral("file:///etc/passwd"), std::nullopt, page},
        {"web", QStringLiteral("myapp://open?x=1"), std::nullopt, page},
        {"tel", QStringLiteral("+1 (614) 555-0100"), QStringLiteral("tel:+1%20(614)%20555-0100"),
         QStringLiteral("This device can't place calls. The number is +1 (614) 555-0100.")},
        {"tel", QStringLiteral("555-0100?x=1"), std::nullopt,
         QStringLiteral("This device can't place calls. The number is 555-0100?x=1.")},
        {"mail", QStringLiteral("club@example.org"), QStringLiteral("mailto:club@example.org"),
         QStringLiteral("No email app is set up on this device. The address is club@example.org.")},
        {"mail", QStringLiteral("a@example.org?attach=/etc/passwd&body=hi"),
         QStringLiteral("mailto:a@example.org%3Fattach%3D%2Fetc%2Fpasswd%26body%3Dhi"),
         QStringLiteral("No email app is set up on this device. The address is a@example.org?attach=/etc/passwd&body=hi.")},
    };
    for (const Case &c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        // Any kind other than "web" and "tel" is treated as an e-mail address.
        const ClubLink link = kind == QLatin1String("web")   ? websiteLink(c.text)
                              : kind == QLatin1String("tel") ? phoneLink(c.text)
                                                             : emailLink(c.text);
        // Fully encoded, so that %20 and %3F are compared as such and not in a decoded display
        // form.
        EXPECT_EQ(link.url ? std::optional<QString>(link.url->toString(QUrl::FullyEncoded)) : std::nullopt, c.url)
            << qPrintable(c.text);
        // The message is set even when there is no link, so the caller has a text to show in both
        // cases.
        EXPECT_EQ(link.failureMessage, c.message);
        if (link.url) {
            // An empty query shows that "attach" and "body" stayed part of the address and did not
            // become mail fields.
            EXPECT_TRUE(link.url->query().isEmpty()) << qPrintable(c.text);
        }
    }
}

TEST(NewcomerClubRules, EditorRules)
{
    EXPECT_TRUE(looksLikeStreetAddress(QStringLiteral("12 Oak Rd")));
    EXPECT_FALSE(looksLikeStreetAddress(QStringLiteral("Columbus, OH")));

    ClubDraft draft = ClubDraft::from(std::nullopt);
    // A new entry lists everything that is missing in one sentence, in this fixed order.
    EXPECT_EQ(draft.stillNeededText(), QStringLiteral("Still needed: a name, a full street address (not just a city), a "
                                                      "website or phone number."));
    // The outer blanks are there to be trimmed by toClub, as the saved name shows further down.
    draft.name = QStringLiteral("  Oak Archers ");
    draft.location = QStringLiteral("12 Oak Rd, Columbus");
    draft.email = QStringLiteral("club@example.org");
    EXPECT_TRUE(draft.contactMissing()); // an e-mail alone is not enough
    draft.phone = QStringLiteral("614 555 0100");
    EXPECT_TRUE(draft.complete());

    // Club to shop and back keeps the ticks; a shop saves none.
    draft.toggleRange(QStringLiteral("3D"));
    draft.toggleRange(QStringLiteral("Indoor"));
    // The change of kind leaves the ticks in the draft; toClub is what drops them for a shop.
    draft.kind = ClubKind::shop;
    EXPECT_TRUE(draft.toClub(std::nullopt).rangeTypes.isEmpty());
    draft.kind = ClubKind::club;
    const ArcheryClub saved = draft.toClub(std::nullopt);
    EXPECT_EQ(saved.rangeTypes, (QStringList{QStringLiteral("3D"), QStringLiteral("Indoor")}));
    EXPECT_EQ(saved.name, QStringLiteral("Oak Archers"));
    // Without a stored club to start from there is no id yet.
    EXPECT_FALSE(saved.id);

    // An edit needs only a name, and keeps an unknown stored type, its id and creator.
    ArcheryClub stored = saved;
    stored.id = QStringLiteral("c1");
    stored.createdBy = QStringLiteral("u1");
    // A city alone, with website and phone cleared, would not do for a new entry, yet the edit
    // below counts as complete.
    stored.location = QStringLiteral("Columbus, OH");
    stored.website.clear();
    stored.phone.clear();
    stored.rangeTypes = {QStringLiteral("Crossbow"), QStringLiteral("Field")};
    ClubDraft edit = ClubDraft::from(stored);
    EXPECT_TRUE(edit.complete());
    edit.toggleRange(QStringLiteral("3D"));
    const ArcheryClub updated = edit.toClub(stored);
    // The stored types keep their order, "Crossbow" included, and the new tick goes to the end.
    EXPECT_EQ(updated.rangeTypes, (QStringList{QStringLiteral("Crossbow"), QStringLiteral("Field"), QStringLiteral("3D")}));
    EXPECT_EQ(updated.id, QStringLiteral("c1"));
    EXPECT_EQ(updated.createdBy, QStringLiteral("u1"));
    // A name of blanks alone counts as missing, and it is the one thing an edit asks for.
    edit.name = QStringLiteral("  ");
    EXPECT_EQ(edit.stillNeededText(), QStringLiteral("Still needed: a name."));
}
