/*
 * Lists which text colour of a theme is read on which background, each pair with a readable name,
 * and gives the colour of the focus ring. The list is built anew from the given theme on each call
 * and nothing is cached, so light and dark themes yield the same names in the same order with
 * their own colours.
 */
#include "theme/text_color_pairs.h"

std::vector<TextColorPair> textColorPairs(const AppTheme &theme)
{
    const ColorScheme &s = theme.scheme();
    const auto c = [](QRgb rgb) { return QColor::fromRgba(rgb); };
    // The page, the amber text and the selected row are asked of the theme rather than the scheme,
    // because they depend on brightness or are mixed: the page is white in light but the surface
    // role in dark.
    const QColor page = theme.pageBackground();
    const QColor card = c(s.surfaceContainerHigh);
    const QColor field = c(s.surfaceContainerHighest);
    // Sets the fourth value to false for every pair in this list.
    const auto pair = [](const QString &name, const QColor &text, const QColor &background) {
        return TextColorPair{name, text, background, false};
    };
    // Contrast depends on both colours, so a text colour appears once for each background it is
    // read on: onSurface is paired with the page, card, field, navigation bar and selected row. A
    // new combination needs its own entry here.
    return {
        pair(QStringLiteral("on surface on page"), c(s.onSurface), page),
        pair(QStringLiteral("on surface variant on page"), c(s.onSurfaceVariant), page),
        pair(QStringLiteral("primary on page (text buttons, tabs, totals)"), c(s.primary), page),
        pair(QStringLiteral("error on page"), c(s.error), page),
        pair(QStringLiteral("amber text on page"), theme.amberText(), page),
        pair(QStringLiteral("on surface on card"), c(s.onSurface), card),
        pair(QStringLiteral("on surface variant on card"), c(s.onSurfaceVariant), card),
        pair(QStringLiteral("primary on card"), c(s.primary), card),
        pair(QStringLiteral("amber text on card"), theme.amberText(), card),
        pair(QStringLiteral("on surface in a field"), c(s.onSurface), field),
        pair(QStringLiteral("placeholder in a field"), c(s.onSurfaceVariant), field),
        pair(QStringLiteral("on surface on navigation bar"), c(s.onSurface), c(s.surfaceContainer)),
        pair(QStringLiteral("on surface variant on navigation bar"), c(s.onSurfaceVariant), c(s.surfaceContainer)),
        pair(QStringLiteral("on primary on primary (filled buttons)"), c(s.onPrimary), c(s.primary)),
        pair(QStringLiteral("on primary container on primary container"), c(s.onPrimaryContainer), c(s.primaryContainer)),
        pair(QStringLiteral("on secondary container on secondary container (chips, segments)"),
         c(s.onSecondaryContainer), c(s.secondaryContainer)),
        pair(QStringLiteral("on tertiary container on tertiary container"), c(s.onTertiaryContainer),
         c(s.tertiaryContainer)),
        pair(QStringLiteral("on error on error (destructive buttons)"), c(s.onError), c(s.error)),
        pair(QStringLiteral("on error container on error container"), c(s.onErrorContainer), c(s.errorContainer)),
        pair(QStringLiteral("on surface on selected row"), c(s.onSurface), theme.selectedRowColor()),
        pair(QStringLiteral("on inverse surface on inverse surface (tooltips)"), c(s.onInverseSurface),
         c(s.inverseSurface)),
    };
}

// Uses the primary role, so a ring drawn on the page has the same two colours as the "primary on
// page" pair above.
QColor focusRingColor(const AppTheme &theme)
{
    return QColor::fromRgba(theme.scheme().primary);
}
