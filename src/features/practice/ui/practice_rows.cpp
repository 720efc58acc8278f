/*
 * Builds the card rows and title-bar icons shared by the practice pages. practiceRow() lays out an
 * icon, two texts and a chevron inside a RowCard, which turns a left click or a key press into one
 * stored callback. practiceIconLabel() hands out a label that redraws itself when the palette
 * changes. Both return widgets without a parent, so the caller's layout or bar has to take
 * ownership.
 */
#include "features/practice/ui/practice_rows.h"

#include "features/practice/ui/player/practice_icons.h"
#include "features/tools/ui/tool_parts.h"
#include "theme/ui/style_properties.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

class RowCard : public QFrame
{
public:
    explicit RowCard(std::function<void()> onTap) : _onTap(std::move(onTap))
    {
        setStyleRole(this, "card");
        setCursor(Qt::PointingHandCursor);
        // StrongFocus accepts focus by Tab as well as by click; without it keyPressEvent() would
        // not be reached.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release inside the card, so a press that is dragged off and let go outside does
        // nothing. An empty callback leaves the row inert.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _onTap)
            _onTap();
        else
            QFrame::keyPressEvent(event);
    }

private:
    std::function<void()> _onTap;
};

} // namespace

QWidget *practiceRow(const QString &icon, const QString &title, const QString &subtitle, std::function<void()> onTap)
{
    auto *card = new RowCard(std::move(onTap));
    card->setObjectName(title);
    card->setAccessibleName(title);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(12);
    auto *glyph = new QLabel;
    glyph->setPixmap(practiceIcon(icon, tool_parts::primary(card->palette())).pixmap(24, 24));
    glyph->setAlignment(Qt::AlignTop);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = tool_parts::text(title);
    tool_parts::styleText(heading, 600);
    texts->addWidget(heading);
    texts->addWidget(tool_parts::text(subtitle, true, true));
    row->addLayout(texts, 1);
    auto *chevron = new QLabel;
    chevron->setPixmap(practiceIcon(QStringLiteral("chevron_right"), QPalette::PlaceholderText).pixmap(20, 20));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    return card;
}

namespace {

// A title-bar icon that follows the theme.
class IconLabel : public QLabel
{
public:
    explicit IconLabel(const QString &icon) : _icon(icon) { setPixmap(practiceIcon(_icon).pixmap(20, 20)); }

protected:
    void changeEvent(QEvent *event) override
    {
        // The pixmap has its colours painted in, so a new palette needs a new pixmap.
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            setPixmap(practiceIcon(_icon).pixmap(20, 20));
    }

private:
    QString _icon;
};

} // namespace

QLabel *practiceIconLabel(const QString &icon)
{
    return new IconLabel(icon);
}
