/*
 * Builds the cards, labels and buttons that list pages are put together from. The functions keep
 * no state of their own; they set style roles or variants on the cards, muted lines and text
 * buttons and hand the new widget to the given parent, so without a parent the caller owns it.
 */
#include "widgets/list_parts.h"

#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/brand/brand_marks.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace listparts {

const ColorScheme &schemeOf(const QWidget *widget)
{
    // The leading :: picks the global function; without it this one would call itself without end.
    return ::schemeOf(widget);
}

QColor color(QRgb rgb)
{
    return QColor::fromRgba(rgb);
}

QFrame *card(QWidget *parent, int margin, int spacing)
{
    auto *frame = new QFrame(parent);
    setStyleRole(frame, "card");
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    return frame;
}

QVBoxLayout *cardLayout(QFrame *card)
{
    // Null when the frame has no layout or one of another type.
    return qobject_cast<QVBoxLayout *>(card->layout());
}

QLabel *smallMuted(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Text that looks like markup is shown as typed rather than formatted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setStyleRole(label, "muted");
    QFont font = label->font();
    // Relative to the label's own font: 10 pt becomes 8.8 pt.
    font.setPointSizeF(font.pointSizeF() * 0.88);
    label->setFont(font);
    return label;
}

QLabel *bodyText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel *heading(const QString &text, double scale, QWidget *parent)
{
    auto *label = bodyText(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QLabel *nameText(const QString &text, int maxLines, QWidget *parent)
{
    auto *label = new CappedText(QString(), parent);
    label->setTextFormat(Qt::PlainText);
    label->setMaxLines(maxLines);
    // The text comes last, once the plain format and the line limit are set, so it is not read as
    // rich text.
    label->setText(text);
    return label;
}

namespace {

QToolButton *listIconButton(const QIcon &icon, const QString &name, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setFixedSize(36, 36);
    button->setToolTip(tooltip);
    // The button has no text for a screen reader to speak; with an empty tooltip it gets the
    // icon's name.
    button->setAccessibleName(tooltip.isEmpty() ? name : tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

QToolButton *iconButton(const QString &icon, const QString &tooltip, std::optional<QColor> color, QWidget *parent)
{
    return listIconButton(color ? stockIcon(icon, *color) : stockIcon(icon), icon, tooltip, parent);
}

QToolButton *iconButton(const QString &icon, const QString &tooltip, SchemeRole role, QWidget *parent)
{
    return listIconButton(stockIcon(icon, role), icon, tooltip, parent);
}

QPushButton *textButton(const QString &text, bool destructive, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    setButtonVariant(button, destructive ? "destructiveText" : "text");
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace listparts
