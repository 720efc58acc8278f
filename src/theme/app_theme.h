#pragma once

#include "theme/color_scheme.h"

#include <QColor>
#include <QPalette>
#include <QString>

enum class Brightness { light, dark };

// The program's visual theme for one brightness: the colour scheme seeded from a
// deep green (with an amber secondary colour), the palette Qt draws with, and one
// style sheet for the shared component styles. Widgets opt into a component style
// through dynamic properties, set before the widget is shown or followed by a
// re-polish (setStyleProperty in theme/ui/style_properties.h does both):
//   "role" on frames and labels: card, divider, navigationBar, muted,
//       errorText (amber input error), alertText (error colour), amberText (a mark
//       in amber, such as a best score), placeholderValue
//       (amber "still to choose" text), errorContainer (box in the error-container
//       colours, its labels in on-error-container);
//   "pending"=true on labels: the amber "still to fill" highlight;
//   "variant" on QPushButton: outlined, elevated, text (Cancel and other quiet
//       actions), destructiveText (Delete, Remove: a text button in the error
//       colour), destructive (filled in the error colours: the confirmed action),
//       fab, chip, segment, option (a transparent full-width row of a choice list;
//       with "selected"=true it is tinted, its labels follow the row's colours);
//   "rows"="widgets" on a QListWidget whose rows are item widgets: the selected
//       row takes the selected-row tint, on which the rows' own labels read.
// Colours come from the scheme of the theme applied, so a live switch of the
// application's style sheet recolours every widget that uses these properties.
class AppTheme
{
public:
    static constexpr QRgb seedColor = 0xFF2F6B4F;
    static constexpr QRgb secondaryColor = 0xFFE0A030;
    // Errors in inputs are shown in the amber secondary colour, not in red.
    static constexpr QRgb inputErrorColor = 0xFFE0A030;

    // Built once and kept: a theme never changes.
    static const AppTheme &light();
    static const AppTheme &dark();

    Brightness brightness() const { return _brightness; }
    const ColorScheme &scheme() const { return _colors; }
    // White in light, the surface role in dark.
    QColor pageBackground() const;
    // The amber used for text (input errors, fields still to fill): the scheme's
    // secondary colour, which is a deeper amber in light.
    QColor amberText() const;
    // The tint of the selected row of a choice list (primary container at 50 %
    // over the page), given opaque so that its labels' contrast can be checked.
    QColor selectedRowColor() const;
    // The text and icons of disabled controls: the muted text colour, which reads
    // 4.5:1 or better on the disabled fill over the page and over the cards, so that
    // a disabled button still says what it is waiting for.
    QColor disabledText() const;
    QPalette palette() const;
    QString styleSheet() const;

private:
    AppTheme(Brightness brightness, ColorScheme colors) : _brightness(brightness), _colors(colors) {}

    static ColorScheme _scheme(Brightness brightness);
    static AppTheme _build(Brightness brightness);

    Brightness _brightness;
    ColorScheme _colors;
};
