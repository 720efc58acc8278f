/*
 * Draws one tappable card of the tools list and turns mouse and keyboard input into a single
 * action. The constructor lays out a row of leading view, text column and chevron from the given
 * options, and keeps the subtitle and need labels so that their texts can be read back later. Left
 * click, Return, Enter and Space meet in tap(), which runs the stored callback.
 */
#include "features/tools/ui/hub/tool_tile.h"

#include "theme/ui/style_properties.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The ">" at the end of a tile, in the muted text colour.
class Chevron : public QWidget
{
public:
    explicit Chevron(QWidget *parent) : QWidget(parent) { setFixedSize(20, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The corner points are fixed for the 20 x 24 box set in the constructor: the tip sits at
        // y = 12, half the height, with the arms ending 5 px above and below it. Another box size
        // needs new points.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::PlaceholderText), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(7, 7);
        path.lineTo(12, 12);
        path.lineTo(7, 17);
        p.drawPath(path);
    }
};

} // namespace

// Only onTap is moved out of the options, so the body can still read the other fields.
ToolTile::ToolTile(Options options, QWidget *parent)
    : QFrame(parent), _title(options.title), _missing(options.missing), _onTap(std::move(options.onTap))
{
    setProperty("role", QStringLiteral("card"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(options.title);
    setObjectName(QStringLiteral("toolTile"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(14);
    // A given leading view wins over the icon name. Either way the tile becomes its parent and so
    // deletes it.
    QWidget *leading = options.leading ? options.leading : new StockIconBox(options.icon, 24, std::nullopt, this);
    leading->setParent(this);
    row->addWidget(leading, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(options.title, this);
    QFont tf = title->font();
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    texts->addWidget(title);
    _subtitle = new QLabel(options.subtitle, this);
    _subtitle->setWordWrap(true);
    _subtitle->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(_subtitle);
    if (options.need) {
        _need = new QLabel(*options.need, this);
        _need->setWordWrap(true);
        _need->setObjectName(QStringLiteral("need"));
        QFont nf = _need->font();
        nf.setPointSizeF(nf.pointSizeF() * 0.9);
        if (_missing)
            nf.setWeight(QFont::DemiBold);
        _need->setFont(nf);
        setStyleRole(_need, _missing ? "alertText" : "muted");
        texts->addWidget(_need);
    }
    row->addLayout(texts, 1);
    row->addWidget(new Chevron(this), 0, Qt::AlignVCenter);
}

QString ToolTile::subtitle() const
{
    return _subtitle->text();
}

std::optional<QString> ToolTile::need() const
{
    // _need stays null when the options carried no need text, so an absent line differs from an
    // empty one.
    if (!_need)
        return std::nullopt;
    return _need->text();
}

void ToolTile::tap()
{
    if (_onTap)
        _onTap();
}

void ToolTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must still lie inside the tile, so dragging off it before letting go cancels the
    // tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        tap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void ToolTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    QFrame::keyPressEvent(event);
}
