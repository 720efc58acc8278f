/*
 * Shows a 3D compound bow with a legend of chips under it, and wraps the pair in a page of its own
 * for the full-screen view. A tap on the model and a click on a chip both end in toggle(), which
 * changes the one optional highlighted part; refresh() then hands that value to the viewer and the
 * chips, so the two stay in step. Chips and highlight tests both follow the order of one static
 * part list. The page works out the model's height from its body's resize events.
 */
#include "help/ui/diagrams/bow_anatomy_diagram.h"

#include "bow3d/ui/bow_viewer.h"
#include "widgets/flow_row.h"
#include "help/ui/screens/help_pages.h"
#include "widgets/brand_app_bar.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

// The list is built on first use and kept, so the returned reference stays valid. Its order is a
// rule: refresh() pairs chip i with entry i.
const QList<BowAnatomyPart> &bowAnatomyParts()
{
    static const QList<BowAnatomyPart> parts = {
        {QStringLiteral("Riser"), Part::riser, QColor::fromRgba(0xFF5C6BC0)},
        {QStringLiteral("Limbs"), Part::limb, QColor::fromRgba(0xFF8D6E63)},
        {QStringLiteral("Cams"), Part::cam, QColor::fromRgba(0xFFEF6C00)},
        {QStringLiteral("String"), Part::string, QColor::fromRgba(0xFF78909C)},
        {QStringLiteral("Cables"), Part::cable, QColor::fromRgba(0xFF8E24AA)},
        {QStringLiteral("Sight & rest"), Part::accessory, QColor::fromRgba(0xFF43A047)},
    };
    return parts;
}

BowSpec anatomyBowSpec()
{
    BowSpec spec;
    spec.showMeasurements = false;
    spec.accessories = {
        AccessorySpec{AccessoryKind::sight, std::nullopt},
        AccessorySpec{AccessoryKind::rest, std::nullopt},
        AccessorySpec{AccessoryKind::frontStabilizer, 8.0},
        AccessorySpec{AccessoryKind::rearStabilizer, 5.0},
    };
    spec.ataIn = 32;
    spec.braceIn = 6.5;
    spec.speedFps = 320;
    return spec;
}

namespace {

// A legend chip: a dot in the part's colour and the label; filled while selected.
class AnatomyChip : public QAbstractButton
{
public:
    AnatomyChip(const BowAnatomyPart &part, QWidget *parent)
        : QAbstractButton(parent)
        , _color(part.color)
    {
        setText(part.label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(part.label);
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        setFont(small);
    }
    // Measured in the DemiBold weight a checked chip is painted in, so selecting one neither cuts
    // its label nor moves its neighbours. The extra 36 match paintEvent(): the text starts at 26
    // (10 margin, 10 dot, 6 gap) and 10 are left on the right.
    QSize sizeHint() const override
    {
        QFont f = font();
        f.setWeight(QFont::DemiBold);
        return QSize(QFontMetrics(f).horizontalAdvance(text()) + 10 + 6 + 20, QFontMetrics(f).height() + 12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &c = themeColors(this);
        // The half-pixel inset keeps the 1-wide outline wholly inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isChecked()) {
            p.setPen(QPen(rgba(c.primary), 1));
            p.setBrush(rgba(c.primaryContainer));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::NoBrush);
        }
        p.drawRoundedRect(box, 8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QRectF(10, height() / 2.0 - 5, 10, 10));
        QFont f = font();
        if (isChecked())
            f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(rgba(isChecked() ? c.onPrimaryContainer : c.onSurfaceVariant));
        p.drawText(QRectF(26, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QColor _color;
};

} // namespace

BowAnatomyDiagram::BowAnatomyDiagram(int height, bool allowFullscreen, QWidget *parent)
    : QWidget(parent)
    , _height(height)
    , _viewer(new BowViewer(anatomyBowSpec(), themeColors(false), this))
{
    setObjectName(QStringLiteral("bowAnatomyDiagram"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _viewer->setPanelHeight(height);
    _viewer->setFullscreen(true); // the viewer's own full-screen button stays off
    _viewer->setOnPartTap([this](Part part) { toggle(part); });
    column->addWidget(_viewer);
    if (allowFullscreen) {
        // A child of the viewer but in no layout, so it floats over the model and resizeEvent()
        // has to place it. Without allowFullscreen the pointer stays null.
        _fullscreen = new QToolButton(_viewer);
        _fullscreen->setObjectName(QStringLiteral("anatomyFullscreen"));
        _fullscreen->setIcon(stockIcon(QStringLiteral("fullscreen")));
        _fullscreen->setIconSize(QSize(22, 22));
        _fullscreen->setToolTip(QStringLiteral("Full screen"));
        _fullscreen->setAccessibleName(QStringLiteral("Full screen"));
        _fullscreen->setFixedSize(40, 40);
        connect(_fullscreen, &QToolButton::clicked, this, &BowAnatomyDiagram::openFullscreen);
    }
    auto *legend = new QWidget(this);
    auto *flow = new FlowRow(legend, 6, 6);
    for (const BowAnatomyPart &part : bowAnatomyParts()) {
        auto *chip = new AnatomyChip(part, legend);
        const Part which = part.part;
        // The chip's look follows the highlight, never its own toggling.
        connect(chip, &QAbstractButton::clicked, this, [this, which] { toggle(which); });
        flow->addWidget(chip);
        _chips.append(chip);
    }
    column->addWidget(legend);
    // Runs once all chips exist, so that they and the viewer start from the same empty highlight.
    refresh();
}

// An unchanged height returns early, so repeated resizes of the page don't disturb the viewer.
void BowAnatomyDiagram::setModelHeight(int height)
{
    if (height == _height)
        return;
    _height = height;
    _viewer->setPanelHeight(height);
}

// At most one part is highlighted. An empty optional equals no part, so from nothing, riser sets
// riser; riser again clears it, while cam replaces it.
void BowAnatomyDiagram::toggle(Part part)
{
    if (_highlighted == part)
        _highlighted.reset();
    else
        _highlighted = part;
    refresh();
}

// Setting the checked state emits toggled but not clicked, so this doesn't run the chips' handlers
// and come back into toggle().
void BowAnatomyDiagram::refresh()
{
    _viewer->setSelectedPart(_highlighted);
    for (qsizetype i = 0; i < _chips.size(); ++i)
        _chips[i]->setChecked(_highlighted == bowAnatomyParts()[i].part);
}

void BowAnatomyDiagram::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the button 8 from the viewer's top right corner: in a viewer 400 wide, a 40-wide
    // button goes to x = 352.
    if (_fullscreen)
        _fullscreen->move(_viewer->width() - _fullscreen->width() - 8, 8);
}

// The viewer works with the scheme handed to it, so a palette change has to be passed on here.
void BowAnatomyDiagram::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _viewer->setScheme(themeColors(this));
}

// The page builds its own diagram, so the current highlight isn't carried over to it.
void BowAnatomyDiagram::openFullscreen()
{
    pushHelpPage(this, new BowAnatomyPage);
}

BowAnatomyPage::BowAnatomyPage(QWidget *parent)
    : QWidget(parent)
    , _body(new QWidget(this))
{
    setObjectName(QStringLiteral("bowAnatomyPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Bow anatomy");
    bar.showBackAtRoot = true;
    column->addWidget(new BrandAppBar(bar, this));
    column->addWidget(_body, 1);
    auto *inner = new QVBoxLayout(_body);
    inner->setContentsMargins(16, 16, 16, 16);
    // No full-screen button here, or the page could open itself again. The 200 holds only until
    // the body's first resize.
    _diagram = new BowAnatomyDiagram(200, false, _body);
    inner->addWidget(_diagram);
    inner->addStretch(1);
    // Must come after _diagram is set, because eventFilter() uses it on the first resize.
    _body->installEventFilter(this);
}

bool BowAnatomyPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _body && event->type() == QEvent::Resize) {
        // 32 is the inner layout's top and bottom margin of 16 each. A body 700 high gives 668,
        // less 80 for the legend is 588; one 150 high would give 38, so the floor of 80 applies.
        const int available = _body->height() - 32;
        _diagram->setModelHeight(std::max(80, available - 80));
    }
    // The resize is only observed: the base class result lets it go on to the body.
    return QWidget::eventFilter(watched, event);
}
