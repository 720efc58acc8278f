/*
 * Turns a seed colour and a brightness into the colours of a whole user interface.
 * generatedScheme() derives the roles from tonal palettes, _scheme() replaces many of them for the
 * light theme, and the finished AppTheme answers with single colours, a QPalette and a style
 * sheet. Palette and sheet read the same roles and share derived colours such as the page
 * background and the disabled text, so widgets painted from either one agree. light() and dark()
 * each build their theme once and hand out that same instance from then on.
 */
#include "theme/app_theme.h"

#include "theme/hct.h"

#include <algorithm>
#include <cmath>

namespace {

// The seeded "tonal spot" scheme: five palettes from the seed's hue, each role a
// fixed tone of one palette per brightness.
struct Palettes
{
    // The order counts, because fromSeed() fills these fields by position.
    TonalPalette primary, secondary, tertiary, neutral, neutralVariant, error;

    static Palettes fromSeed(QRgb seed)
    {
        const double hue = Hct::fromArgb(seed).hue;
        // Each pair begins with a hue. The tertiary hue lies 60 degrees further round the circle,
        // and fmod() brings it back below 360: a seed hue of 330 gives 30. The error pair is
        // fixed, so error colours stay the same whatever the seed is.
        return {{hue, 36.0}, {hue, 16.0}, {std::fmod(hue + 60.0, 360.0), 24.0},
                {hue, 6.0},  {hue, 8.0},  {25.0, 84.0}};
    }
};

ColorScheme generatedScheme(Brightness brightness)
{
    const Palettes p = Palettes::fromSeed(AppTheme::seedColor);
    const bool dark = brightness == Brightness::dark;
    // Chooses between the two tones by brightness, so each role below reads as palette, light
    // tone, dark tone. Tones run from 0, which is black, to 100, which is white.
    const auto t = [dark](const TonalPalette &palette, double lightTone, double darkTone) {
        return palette.tone(dark ? darkTone : lightTone);
    };
    ColorScheme s{};
    // A fill and the colour drawn on it lie far apart in tone in both themes: 40 under 100 in
    // light, 80 under 20 in dark. Changing one tone of such a pair calls for a look at the other,
    // or text may become hard to read.
    s.primary = t(p.primary, 40, 80);
    s.onPrimary = t(p.primary, 100, 20);
    s.primaryContainer = t(p.primary, 90, 30);
    s.onPrimaryContainer = t(p.primary, 10, 90);
    // Primary's own two tones swapped, so that this accent suits a background of the opposite
    // brightness.
    s.inversePrimary = t(p.primary, 80, 40);
    s.secondary = t(p.secondary, 40, 80);
    s.onSecondary = t(p.secondary, 100, 20);
    s.secondaryContainer = t(p.secondary, 90, 30);
    s.onSecondaryContainer = t(p.secondary, 10, 90);
    s.tertiary = t(p.tertiary, 40, 80);
    s.onTertiary = t(p.tertiary, 100, 20);
    s.tertiaryContainer = t(p.tertiary, 90, 30);
    s.onTertiaryContainer = t(p.tertiary, 10, 90);
    s.error = t(p.error, 40, 80);
    s.onError = t(p.error, 100, 20);
    s.errorContainer = t(p.error, 90, 30);
    s.onErrorContainer = t(p.error, 10, 90);
    // From lowest to highest the containers darken in light, 100, 96, 94, 92, 90, and brighten in
    // dark, 4, 10, 12, 17, 22. The light tones of the surface and container roles are starting
    // values only, since _scheme() replaces them with fixed colours.
    s.surface = t(p.neutral, 98, 6);
    s.onSurface = t(p.neutral, 10, 90);
    s.surfaceDim = t(p.neutral, 87, 6);
    s.surfaceBright = t(p.neutral, 98, 24);
    s.surfaceContainerLowest = t(p.neutral, 100, 4);
    s.surfaceContainerLow = t(p.neutral, 96, 10);
    s.surfaceContainer = t(p.neutral, 94, 12);
    s.surfaceContainerHigh = t(p.neutral, 92, 17);
    s.surfaceContainerHighest = t(p.neutral, 90, 22);
    s.onSurfaceVariant = t(p.neutralVariant, 30, 80);
    s.outline = t(p.neutralVariant, 50, 60);
    s.outlineVariant = t(p.neutralVariant, 80, 30);
    // A dark tone in the light theme and a light one in the dark theme. Tooltips are drawn with
    // this pair, which sets them off from the page.
    s.inverseSurface = t(p.neutral, 20, 90);
    s.onInverseSurface = t(p.neutral, 95, 20);
    // Tone 0 is black in both themes, so these two roles do not change with the brightness.
    s.shadow = t(p.neutral, 0, 0);
    s.scrim = t(p.neutral, 0, 0);
    // A copy, so it has to come after primary is set. _scheme() leaves both alone, which keeps
    // them equal in the light theme too.
    s.surfaceTint = s.primary;
    // The secondary colour is given, not derived from the seed.
    s.secondary = AppTheme::secondaryColor;
    return s;
}

QString css(QRgb color)
{
    // HexRgb drops the alpha and gives #rrggbb; colours meant to be see-through go through
    // cssAlpha().
    return QColor::fromRgba(color).name(QColor::HexRgb);
}

QString cssAlpha(QRgb color, double alpha)
{
    const QColor c = QColor::fromRgba(color);
    // Alpha is written on a scale of 0 to 255 and cut to a whole number: 0.08 gives 20.4 and so
    // 20. The alpha of the colour itself is not used.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(int(alpha * 255));
}

} // namespace

std::vector<std::pair<QString, QRgb>> ColorScheme::roles() const
{
    // styleSheet() puts an @ before each name and replaces the result in the sheet, so the
    // spelling here has to match the sheet exactly. A role that is used in the sheet but absent
    // from this list would stay there as an unresolved name.
    return {{QStringLiteral("primary"), primary},
            {QStringLiteral("onPrimary"), onPrimary},
            {QStringLiteral("primaryContainer"), primaryContainer},
            {QStringLiteral("onPrimaryContainer"), onPrimaryContainer},
            {QStringLiteral("inversePrimary"), inversePrimary},
            {QStringLiteral("secondary"), secondary},
            {QStringLiteral("onSecondary"), onSecondary},
            {QStringLiteral("secondaryContainer"), secondaryContainer},
            {QStringLiteral("onSecondaryContainer"), onSecondaryContainer},
            {QStringLiteral("tertiary"), tertiary},
            {QStringLiteral("onTertiary"), onTertiary},
            {QStringLiteral("tertiaryContainer"), tertiaryContainer},
            {QStringLiteral("onTertiaryContainer"), onTertiaryContainer},
            {QStringLiteral("error"), error},
            {QStringLiteral("onError"), onError},
            {QStringLiteral("errorContainer"), errorContainer},
            {QStringLiteral("onErrorContainer"), onErrorContainer},
            {QStringLiteral("surface"), surface},
            {QStringLiteral("onSurface"), onSurface},
            {QStringLiteral("surfaceDim"), surfaceDim},
            {QStringLiteral("surfaceBright"), surfaceBright},
            {QStringLiteral("surfaceContainerLowest"), surfaceContainerLowest},
            {QStringLiteral("surfaceContainerLow"), surfaceContainerLow},
            {QStringLiteral("surfaceContainer"), surfaceContainer},
            {QStringLiteral("surfaceContainerHigh"), surfaceContainerHigh},
            {QStringLiteral("surfaceContainerHighest"), surfaceContainerHighest},
            {QStringLiteral("onSurfaceVariant"), onSurfaceVariant},
            {QStringLiteral("outline"), outline},
            {QStringLiteral("outlineVariant"), outlineVariant},
            {QStringLiteral("inverseSurface"), inverseSurface},
            {QStringLiteral("onInverseSurface"), onInverseSurface},
            {QStringLiteral("shadow"), shadow},
            {QStringLiteral("scrim"), scrim},
            {QStringLiteral("surfaceTint"), surfaceTint}};
}

const AppTheme &AppTheme::light()
{
    // A local static is built on the first call and lives until the program ends, so callers may
    // keep the reference.
    static const AppTheme theme = _build(Brightness::light);
    return theme;
}

const AppTheme &AppTheme::dark()
{
    static const AppTheme theme = _build(Brightness::dark);
    return theme;
}

ColorScheme AppTheme::_scheme(Brightness brightness)
{
    // The dark theme keeps the generated colours as they are. The light one starts from the same
    // derivation, so roles that are not assigned below, such as primary and tertiary, still follow
    // the seed.
    ColorScheme s = generatedScheme(brightness);
    if (brightness == Brightness::dark)
        return s;
    // The light scheme's warm surfaces and softer containers.
    s.surface = 0xFFFFFFFF;
    s.surfaceDim = 0xFFEFEADB;
    s.surfaceBright = 0xFFFFFFFF;
    s.surfaceContainerLowest = 0xFFFFFFFF;
    s.surfaceContainerLow = 0xFFF7F4EB;
    s.surfaceContainer = 0xFFF1EDE0;
    // High is darker than Highest here, against the order of the generated tones. The sheet gives
    // High to cards and Highest to input fields, so a field is lighter than the card it sits on.
    s.surfaceContainerHigh = 0xFFE1DAC5;
    s.surfaceContainerHighest = 0xFFEDE8D8;
    s.onSurface = 0xFF23261E;
    s.onSurfaceVariant = 0xFF4E5044;
    s.outline = 0xFF80816F;
    s.outlineVariant = 0xFFCBC4AD;
    // Each container is replaced together with the colour drawn on it, because the contrast
    // depends on both.
    s.primaryContainer = 0xFFCFE8D8;
    s.onPrimaryContainer = 0xFF0C2A1B;
    s.secondaryContainer = 0xFFD6E8DC;
    s.onSecondaryContainer = 0xFF10261A;
    // The given amber reads at only 1.6:1 on the light cards and 2.3:1 on white, and
    // white text on it at 2.3:1: what the light theme draws in the secondary colour
    // (stars, info icons, legend marks, amber text, marked days) takes a deep amber,
    // 4.5:1 or better on every light surface and under white text.
    s.secondary = 0xFF7F5300;
    return s;
}

AppTheme AppTheme::_build(Brightness brightness)
{
    return AppTheme(brightness, _scheme(brightness));
}

QColor AppTheme::pageBackground() const
{
    // Light takes plain white without asking the scheme, dark takes the surface role. A change to
    // the light surface role therefore does not reach the page.
    return _brightness == Brightness::light ? QColor(Qt::white) : QColor::fromRgba(_colors.surface);
}

QColor AppTheme::selectedRowColor() const
{
    const QColor over = QColor::fromRgba(_colors.primaryContainer);
    const QColor under = pageBackground();
    // Averages one channel, the added 1 rounding halves up. In light the container's red of 207
    // and the page's 255 give 463 / 2 = 231, and the whole colour becomes 231, 244, 236. The
    // result is opaque, so a row looks the same whatever lies beneath it.
    const auto mix = [](int a, int b) { return (a + b + 1) / 2; };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

QColor AppTheme::disabledText() const
{
    // The same role that muted labels use, so disabled and muted text look alike; a change here
    // reaches both the palette and the sheet.
    return QColor::fromRgba(_colors.onSurfaceVariant);
}

QColor AppTheme::amberText() const
{
    // The secondary colour: the given amber in dark, the deep amber of the light scheme.
    return QColor::fromRgba(_colors.secondary);
}

QPalette AppTheme::palette() const
{
    const ColorScheme &s = _colors;
    const auto c = [](QRgb rgb) { return QColor::fromRgba(rgb); };
    QPalette p;
    // setColor() without a group sets the active, inactive and disabled colours together. The loop
    // over the disabled group has to stay after these lines, or they would overwrite it.
    p.setColor(QPalette::Window, pageBackground());
    p.setColor(QPalette::WindowText, c(s.onSurface));
    // The sheet fills input fields with this same role, so parts that Qt paints from the palette
    // match the styled fields.
    p.setColor(QPalette::Base, c(s.surfaceContainerHighest));
    p.setColor(QPalette::AlternateBase, c(s.surfaceContainerLow));
    p.setColor(QPalette::Text, c(s.onSurface));
    p.setColor(QPalette::PlaceholderText, c(s.onSurfaceVariant));
    p.setColor(QPalette::Button, c(s.surfaceContainerHigh));
    p.setColor(QPalette::ButtonText, c(s.onSurface));
    p.setColor(QPalette::BrightText, c(s.error));
    // Selected text takes the same two colours here as in the sheet's field rules, so the two must
    // be changed together.
    p.setColor(QPalette::Highlight, c(s.primary));
    p.setColor(QPalette::HighlightedText, c(s.onPrimary));
    p.setColor(QPalette::Link, c(s.primary));
    p.setColor(QPalette::LinkVisited, c(s.tertiary));
    p.setColor(QPalette::ToolTipBase, c(s.inverseSurface));
    p.setColor(QPalette::ToolTipText, c(s.onInverseSurface));
    p.setColor(QPalette::Light, c(s.surfaceBright));
    p.setColor(QPalette::Midlight, c(s.surfaceContainerHigh));
    p.setColor(QPalette::Mid, c(s.outlineVariant));
    p.setColor(QPalette::Dark, c(s.outline));
    p.setColor(QPalette::Shadow, c(s.shadow));
    // Every colour a disabled control draws its text or its icon in: icons read the
    // disabled group of whichever role they are drawn in.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText,
                                     QPalette::HighlightedText, QPalette::PlaceholderText, QPalette::Link,
                                     QPalette::LinkVisited, QPalette::Highlight})
        p.setColor(QPalette::Disabled, role, disabledText());
    return p;
}

QString AppTheme::styleSheet() const
{
    const ColorScheme &s = _colors;
    // Names with an @ stand for colours and are filled in below. Many rules pick widgets by
    // properties such as role and variant; Qt reads these when it polishes a widget, so a property
    // changed later may need a new polish to show. Between rules of equal weight the later one
    // wins, so variant rules have to follow the general and checkable ones. Some sizes belong
    // together: a checkable button's padding of 13 and 19 plus its 1 pixel border matches the 14
    // and 20 of a plain button.
    QString sheet = QStringLiteral(R"css(
QMainWindow, QDialog { background: @page; color: @onSurface; }
QToolBar, QMenuBar { background: @page; color: @onSurface; border: none; spacing: 8px; }
QToolButton[checkable="true"] { background: transparent; color: @onSurface; border: 1px solid @outlineVariant; border-radius: 8px; padding: 4px 8px; }
QToolButton[checkable="true"]:hover { background: @onSurfaceTint; }
QToolButton[checkable="true"]:checked { background: @secondaryContainer; color: @onSecondaryContainer; border-color: @outline; }
QToolButton[variant="control"], QToolButton[variant="controlTonal"] { background: transparent; color: @primary; border: none; border-radius: 12px; padding: 6px 12px; }
QToolButton[variant="control"]:hover { background: @primaryTint; }
QToolButton[variant="controlTonal"] { background: @secondaryContainer; color: @onSecondaryContainer; }
QToolButton[variant="control"]:disabled, QToolButton[variant="controlTonal"]:disabled { background: transparent; color: @disabledText; }
/* Rules for the parts of a marked widget name its children (>), not its descendants: Qt
   matches a descendant rule by asking every ancestor of every such part for the mark on
   each restyle, which made a theme switch half as slow again. */
*[role="navigationBar"] { background: @surfaceContainer; border: none; }
*[role="navigationBar"] > QToolButton { background: transparent; color: @onSurfaceVariant; border: none; border-radius: 16px; padding: 6px 20px; }
*[role="navigationBar"] > QToolButton:checked { background: @secondaryContainer; color: @onSecondaryContainer; }
QTabWidget::pane { border: none; }
QTabBar { qproperty-drawBase: 0; background: transparent; }
QTabBar::tab { background: transparent; color: @onSurfaceVariant; border: none; padding: 10px 16px; }
QTabBar::tab:selected { color: @primary; }
QFrame[role="card"] { background: @surfaceContainerHigh; border: none; border-radius: 16px; margin: 0px; }
QFrame[role="card"][active="true"] { background: @selectedRow; }
QFrame[role="divider"] { background: @outlineVariant; border: none; min-height: 1px; max-height: 1px; }
/* Fields draw their text and placeholder in the palette's colours: a colour set here would
   make Qt draw the placeholder in that colour at half strength, too faint to read. */
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit, QTimeEdit {
    background: @surfaceContainerHighest; border: 2px solid transparent;
    border-radius: 12px; padding: 12px 14px; selection-background-color: @primary; selection-color: @onPrimary; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus,
QDateEdit:focus, QTimeEdit:focus { border-color: @primary; }
*[error="true"], *[error="true"]:focus { border-color: @inputError; }
QLabel[role="errorText"], QLabel[role="placeholderValue"], QLabel[pending="true"], QLabel[role="amberText"] { color: @amberText; }
QLabel[role="alertText"] { color: @error; }
QLabel[role="muted"] { color: @onSurfaceVariant; }
*[role="errorContainer"] { background: @errorContainer; color: @onErrorContainer; border: none; border-radius: 12px; }
*[role="errorContainer"] > QLabel { background: transparent; color: @onErrorContainer; }
QPushButton { background: @primary; color: @onPrimary; border: none; border-radius: 12px; padding: 14px 20px; }
QPushButton:hover { background: @primaryHover; }
QPushButton:disabled { background: @disabledFill; color: @disabledText; }
QPushButton[checkable="true"] { background: transparent; color: @onSurface; border: 1px solid @outline; padding: 13px 19px; }
QPushButton[checkable="true"]:hover { background: @onSurfaceTint; }
QPushButton[checkable="true"]:checked { background: @secondaryContainer; color: @onSecondaryContainer; }
QPushButton[checkable="true"]:disabled { color: @disabledText; border-color: @disabledFill; }
QPushButton[variant="outlined"] { background: transparent; color: @primary; border: 1px solid @primary; }
QPushButton[variant="elevated"] { background: @secondaryContainer; color: @onSecondaryContainer; }
QPushButton[variant="text"] { background: transparent; color: @primary; padding: 10px 12px; }
QPushButton[variant="outlined"]:hover, QPushButton[variant="text"]:hover { background: @primaryTint; }
QPushButton[variant="destructiveText"] { background: transparent; color: @error; padding: 10px 12px; }
QPushButton[variant="destructiveText"]:hover { background: @errorTint; }
QPushButton[variant="text"]:disabled, QPushButton[variant="destructiveText"]:disabled { background: transparent; }
QPushButton[variant="destructive"] { background: @error; color: @onError; }
QPushButton[variant="destructive"]:hover { background: @errorHover; }
QPushButton[variant="option"] { background: transparent; color: @onSurface; border: none; border-radius: 0px;
    padding: 0px; text-align: left; }
QPushButton[variant="option"]:hover { background: @onSurfaceTint; }
QPushButton[variant="option"]:focus { background: @onSurfaceFocus; }
QPushButton[variant="option"][selected="true"] { background: @selectedRow; }
QPushButton[variant="option"] > QLabel { background: transparent; color: @onSurface; }
QPushButton[variant="option"] > QLabel[role="muted"] { color: @onSurfaceVariant; }
QPushButton[variant="option"] > QLabel[role="check"] { color: @primary; }
QPushButton[variant="fab"] { background: @primary; color: @onPrimary; border-radius: 16px; padding: 16px; }
QPushButton[variant="chip"] { background: transparent; color: @onSurface; border: 1px solid @outlineVariant;
    border-radius: 10px; padding: 6px 12px; font-weight: 500; }
QPushButton[variant="chip"]:checked { background: @secondaryContainer; color: @onSecondaryContainer; border-color: @secondaryContainer; }
QPushButton[variant="segment"] { background: transparent; color: @onSurface; border: 1px solid @outline; border-radius: 0px; padding: 10px 14px; }
QPushButton[variant="segment"][position="first"] { border-top-left-radius: 12px; border-bottom-left-radius: 12px; }
QPushButton[variant="segment"][position="last"] { border-top-right-radius: 12px; border-bottom-right-radius: 12px; }
QPushButton[variant="segment"]:checked { background: @secondaryContainer; color: @onSecondaryContainer; }
QListWidget[rows="widgets"]::item:selected { background: @selectedRow; color: @onSurface; }
QToolTip { background: @inverseSurface; color: @onInverseSurface; border: none; padding: 6px; }
)css");
    // Colours that are worked out from roles or stand outside them. They must be replaced before
    // the roles, because several begin with a role's name: if @primary went first, @primaryTint
    // would become a hex colour followed by "Tint". No name in this table begins another, so their
    // order among themselves is free. lighter(115) raises the brightness by 15 percent and
    // lighter(108) by 8, while the tints are see-through and colour whatever lies beneath.
    const std::pair<const char *, QString> values[] = {
        {"@primaryHover", css(QColor::fromRgba(s.primary).lighter(_brightness == Brightness::light ? 115 : 108).rgba())},
        {"@primaryTint", cssAlpha(s.primary, 0.08)},
        {"@errorTint", cssAlpha(s.error, 0.08)},
        {"@errorHover", css(QColor::fromRgba(s.error).lighter(_brightness == Brightness::light ? 115 : 108).rgba())},
        {"@onSurfaceTint", cssAlpha(s.onSurface, 0.06)},
        {"@onSurfaceFocus", cssAlpha(s.onSurface, 0.12)},
        // The selected row: primary container at half strength over the page.
        {"@selectedRow", selectedRowColor().name()},
        {"@amberText", amberText().name()},
        {"@disabledFill", cssAlpha(s.onSurface, 0.12)},
        {"@disabledText", disabledText().name()},
        {"@page", pageBackground().name()},
        {"@inputError", css(inputErrorColor)},
    };
    for (const auto &[name, value] : values)
        sheet.replace(QLatin1String(name), value);
    // Longest names first, so "@onSurfaceVariant" is not taken for "@onSurface".
    auto roles = s.roles();
    // Names of equal length may come in either order, since two different names of the same length
    // cannot begin one another.
    std::sort(roles.begin(), roles.end(), [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    for (const auto &[name, value] : roles)
        sheet.replace(QLatin1Char('@') + name, css(value));
    return sheet;
}
