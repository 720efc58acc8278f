/*
 * Pins the theme's colours to fixed numbers, from the colour arithmetic up to what widgets use.
 * Known colours go through Hct and TonalPalette, then the named roles of both schemes are compared
 * with a table, and last the QPalette and the style sheet are checked against the scheme of their
 * own theme. The first two stages use written-out 0xAARRGGBB values, so a change of seed, tone or
 * rounding shows up as a changed number. The tests share no state and can run in any order.
 */
#include "theme/app_theme.h"
#include "theme/hct.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(Hct, MatchesKnownColours)
{
    struct Case
    {
        QRgb argb;
        double hue, chroma, tone;
    };
    const Case cases[] = {
        {0xFFFF0000, 27.408, 113.358, 53.233},
        {0xFF0000FF, 282.788, 87.231, 32.303},
        {0xFF00FF00, 142.140, 108.410, 87.737},
    };
    for (const Case &c : cases) {
        const Hct hct = Hct::fromArgb(c.argb);
        EXPECT_NEAR(hct.hue, c.hue, 0.01);
        EXPECT_NEAR(hct.chroma, c.chroma, 0.01);
        EXPECT_NEAR(hct.tone, c.tone, 0.01);
        // The way back takes the unrounded hue, chroma and tone, not the three-decimal table
        // values, so it must give the same 32 bits again.
        EXPECT_EQ(Hct::toArgb(hct.hue, hct.chroma, hct.tone), c.argb);
    }
    // Tonal-spot tones of a pure blue seed (primary 40/80/90, neutral 98/10/6),
    // the published values of the seeded-scheme method.
    const double blue = Hct::fromArgb(0xFF0000FF).hue;
    // The extra parentheses stop the preprocessor from taking the comma inside the braces as a
    // separator between arguments of EXPECT_EQ.
    EXPECT_EQ((TonalPalette{blue, 36}.tone(40)), 0xFF555992u);
    EXPECT_EQ((TonalPalette{blue, 36}.tone(80)), 0xFFBEC2FFu);
    EXPECT_EQ((TonalPalette{blue, 36}.tone(90)), 0xFFE0E0FFu);
    EXPECT_EQ((TonalPalette{blue, 6}.tone(98)), 0xFFFBF8FFu);
    EXPECT_EQ((TonalPalette{blue, 6}.tone(10)), 0xFF1B1B21u);
    EXPECT_EQ((TonalPalette{blue, 6}.tone(6)), 0xFF131318u);
    // Black, white and greys have no hue to keep.
    EXPECT_EQ(Hct::toArgb(120, 40, 0), 0xFF000000u);
    // Tone decides the ends of the scale: hue 120 and chroma 40 are requested, yet tone 0 gives
    // pure black and tone 100 pure white.
    EXPECT_EQ(Hct::toArgb(120, 40, 100), 0xFFFFFFFFu);
}

// Role tables of both schemes. The light column's surface, outline and container
// roles are the fixed light overrides; everything else is generated from the
// green seed (the secondary role is the given amber in dark and a deep amber that
// reads on the light surfaces in light).
TEST(AppTheme, RoleTablesOfBothSchemes)
{
    struct Row
    {
        const char *role;
        QRgb light, dark;
    };
    // Some rows depend on each other: inversePrimary is the primary of the other scheme, and
    // surfaceTint equals primary in both. The light containers do not darken in steps, as High
    // (E1DAC5) is darker than Highest (EDE8D8).
    const Row rows[] = {
        {"primary", 0xFF236A4C, 0xFF8FD5B0},
        {"onPrimary", 0xFFFFFFFF, 0xFF003824},
        {"primaryContainer", 0xFFCFE8D8, 0xFF005235},
        {"onPrimaryContainer", 0xFF0C2A1B, 0xFFAAF2CB},
        {"inversePrimary", 0xFF8FD5B0, 0xFF236A4C},
        {"secondary", 0xFF7F5300, 0xFFE0A030},
        {"onSecondary", 0xFFFFFFFF, 0xFF20352A},
        {"secondaryContainer", 0xFFD6E8DC, 0xFF364B3F},
        {"onSecondaryContainer", 0xFF10261A, 0xFFD0E8D8},
        {"tertiary", 0xFF3C6472, 0xFFA4CDDE},
        {"onTertiary", 0xFFFFFFFF, 0xFF063543},
        {"tertiaryContainer", 0xFFC0E9FA, 0xFF234C5A},
        {"onTertiaryContainer", 0xFF001F28, 0xFFC0E9FA},
        {"error", 0xFFBA1A1A, 0xFFFFB4AB},
        {"onError", 0xFFFFFFFF, 0xFF690005},
        {"errorContainer", 0xFFFFDAD6, 0xFF93000A},
        {"onErrorContainer", 0xFF410002, 0xFFFFDAD6},
        {"surface", 0xFFFFFFFF, 0xFF0F1511},
        {"onSurface", 0xFF23261E, 0xFFDEE4DE},
        {"surfaceDim", 0xFFEFEADB, 0xFF0F1511},
        {"surfaceBright", 0xFFFFFFFF, 0xFF353B36},
        {"surfaceContainerLowest", 0xFFFFFFFF, 0xFF0A0F0C},
        {"surfaceContainerLow", 0xFFF7F4EB, 0xFF171D19},
        {"surfaceContainer", 0xFFF1EDE0, 0xFF1B211D},
        {"surfaceContainerHigh", 0xFFE1DAC5, 0xFF262B27},
        {"surfaceContainerHighest", 0xFFEDE8D8, 0xFF303632},
        {"onSurfaceVariant", 0xFF4E5044, 0xFFC0C9C1},
        {"outline", 0xFF80816F, 0xFF8A938C},
        {"outlineVariant", 0xFFCBC4AD, 0xFF404943},
        {"inverseSurface", 0xFF2C322E, 0xFFDEE4DE},
        {"onInverseSurface", 0xFFEDF2EC, 0xFF2C322E},
        {"shadow", 0xFF000000, 0xFF000000},
        {"scrim", 0xFF000000, 0xFF000000},
        {"surfaceTint", 0xFF236A4C, 0xFF8FD5B0},
    };
    // Keyed by name, so the order of roles() does not matter. A name listed twice would collapse
    // into one entry and make the count below fall short.
    std::map<QString, QRgb> light, dark;
    for (const auto &[name, value] : AppTheme::light().scheme().roles())
        light[name] = value;
    for (const auto &[name, value] : AppTheme::dark().scheme().roles())
        dark[name] = value;
    // Catches a role added to the scheme but not to the table. A role that is missing under its
    // expected name makes at() throw, which also fails the test.
    ASSERT_EQ(light.size(), std::size(rows));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.role);
        EXPECT_EQ(light.at(QString::fromLatin1(row.role)), row.light);
        EXPECT_EQ(dark.at(QString::fromLatin1(row.role)), row.dark);
    }
}

TEST(AppTheme, PaletteAndStyleSheetFollowTheScheme)
{
    const AppTheme light = AppTheme::light();
    const AppTheme dark = AppTheme::dark();
    EXPECT_EQ(light.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(dark.palette().color(QPalette::Window), QColor::fromRgba(dark.scheme().surface));
    EXPECT_EQ(dark.palette().color(QPalette::Highlight), QColor::fromRgba(dark.scheme().primary));

    for (const AppTheme &theme : {light, dark}) {
        const QString sheet = theme.styleSheet();
        EXPECT_FALSE(sheet.contains(QLatin1Char('@'))) << "unreplaced role in the style sheet";
        EXPECT_TRUE(sheet.contains(QStringLiteral("QFrame[role=\"card\"] { background: %1; border: none; border-radius: 16px;")
                                       .arg(QColor::fromRgba(theme.scheme().surfaceContainerHigh).name())));
        // The error border is the same amber in both themes. It equals the dark secondary role,
        // while the light secondary is the deeper 7F5300.
        EXPECT_TRUE(sheet.contains(QStringLiteral("*[error=\"true\"], *[error=\"true\"]:focus { border-color: #e0a030; }")));
        EXPECT_TRUE(sheet.contains(QStringLiteral("color: %1").arg(QColor::fromRgba(theme.scheme().onSurfaceVariant).name())));
    }
}

} // namespace
