/*
 * A checkable button made of child labels, whose checked state doubles as the expanded state. The
 * constructor builds the row once; showIcons then renders the pixmaps from the checked state and
 * the palette, so it runs again after a toggle or a palette change. paintEvent adds just the hover
 * and press tint behind the labels.
 */
#include "widgets/expand_tile.h"

#include "widgets/drawn_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int tileIconSize = 24;

} // namespace

ExpandTile::ExpandTile(const QString &title, const QString &subtitle, const QIcon &leading, QWidget *parent)
    : QAbstractButton(parent), _leading(leading), _chevron(new QLabel(this))
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the tile when the pointer enters or leaves, which paintEvent needs to add
    // or drop its tint.
    setAttribute(Qt::WA_Hover);
    // paintEvent does not draw this text. The title on screen is the label below, so changing the
    // text later leaves that label as it was.
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(16);
    if (!leading.isNull()) {
        _leadingLabel = new QLabel(this);
        row->addWidget(_leadingLabel);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *subtitleLabel = new QLabel(subtitle, this);
        subtitleLabel->setWordWrap(true);
        subtitleLabel->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(subtitleLabel);
    }
    row->addLayout(texts, 1);
    row->addWidget(_chevron);
    // Clicks land on the tile, not on its labels.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::toggled, this, &ExpandTile::showIcons);
    // toggled fires only on a change, so the first pixmaps are set by hand.
    showIcons();
}

QSize ExpandTile::sizeHint() const
{
    // A layout 44 high is raised to 56, one 70 high stays at 70; the zero leaves the width to the
    // layout.
    return layout()->sizeHint().expandedTo(QSize(0, 56));
}

void ExpandTile::showIcons()
{
    if (_leadingLabel)
        _leadingLabel->setPixmap(_leading.pixmap(tileIconSize, tileIconSize));
    _chevron->setPixmap(glyphIcon(isChecked() ? Glyph::expandLess : Glyph::expandMore).pixmap(tileIconSize, tileIconSize));
}

void ExpandTile::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // Drawn icons take the palette's colours when drawn; redraw them for a new theme.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        showIcons();
}

void ExpandTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (underMouse() || isDown()) {
        QColor tint = palette().color(QPalette::WindowText);
        // Pressed wins over hovered, as both are usually true during a click.
        tint.setAlphaF(isDown() ? 0.12f : 0.06f);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(rect(), 16, 16);
    }
}
