#pragma once

#include "theme/scheme_role.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Small pieces of list pages: cards, muted lines, icon buttons and the scheme colours.
namespace listparts {

// The colour scheme of the theme `widget` is drawn in (light or dark).
const ColorScheme &schemeOf(const QWidget *widget);
QColor color(QRgb rgb);

// A card frame with a vertical layout of `margin` on every side.
QFrame *card(QWidget *parent = nullptr, int margin = 12, int spacing = 8);
QVBoxLayout *cardLayout(QFrame *card);

// Small muted text that wraps.
QLabel *smallMuted(const QString &text, QWidget *parent = nullptr);
// Body text that wraps, read as plain text.
QLabel *bodyText(const QString &text, QWidget *parent = nullptr);
// A title in a larger, bold font.
QLabel *heading(const QString &text, double scale = 1.3, QWidget *parent = nullptr);
// A name or title the user typed, read as plain text: it wraps to `maxLines` lines and
// ends in an ellipsis beyond them, so that one long word cannot widen its page.
QLabel *nameText(const QString &text, int maxLines = 2, QWidget *parent = nullptr);

// A flat 36 px icon button with a tooltip, in `color` when given.
QToolButton *iconButton(const QString &icon, const QString &tooltip, std::optional<QColor> color = std::nullopt,
                        QWidget *parent = nullptr);
// The same in a role of the theme's scheme, read when painted (follows a theme switch).
QToolButton *iconButton(const QString &icon, const QString &tooltip, SchemeRole role, QWidget *parent = nullptr);
// A text button ("variant" text, or destructiveText when `destructive`).
QPushButton *textButton(const QString &text, bool destructive = false, QWidget *parent = nullptr);

} // namespace listparts
