#pragma once

#include <QRgb>
#include <QString>

#include <utility>
#include <vector>

// The colour roles of one brightness of the theme.
struct ColorScheme
{
    QRgb primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
    QRgb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QRgb tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QRgb error, onError, errorContainer, onErrorContainer;
    QRgb surface, onSurface, surfaceDim, surfaceBright;
    QRgb surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QRgb onSurfaceVariant, outline, outlineVariant;
    QRgb inverseSurface, onInverseSurface, shadow, scrim, surfaceTint;

    // Every role by its name, in declaration order.
    std::vector<std::pair<QString, QRgb>> roles() const;
};
