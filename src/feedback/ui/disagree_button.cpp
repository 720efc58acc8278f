/*
 * Shows a small prompt with a flag icon and hands its stored record, photos, extra values and
 * reference field to the flag sheet when clicked. The constructor decides once whether there is
 * anything to flag; the icon and a click elsewhere on the row then both lead to open().
 */
#include "feedback/ui/disagree_button.h"

#include "theme/ui/style_properties.h"
#include "widgets/icons/stock_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

DisagreeButton::DisagreeButton(std::optional<AnalysisRecord> record, QStringList photos, MetricMap extra,
                               std::optional<FlagReferenceField> reference, QWidget *parent)
    : QWidget(parent), _record(std::move(record)), _photos(std::move(photos)), _extra(std::move(extra)),
      _reference(std::move(reference))
{
    // Returns before any child is built, so icon() gives a null pointer for a button without a
    // record.
    if (!_record) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto *label = new QLabel(QStringLiteral("Disagree?"), this);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    setStyleRole(label, "muted");
    row->addWidget(label);
    _icon = new QToolButton(this);
    _icon->setIcon(stockIcon(QStringLiteral("flag_outlined"), QPalette::PlaceholderText));
    _icon->setIconSize(QSize(18, 18));
    _icon->setAutoRaise(true);
    _icon->setToolTip(QStringLiteral("Disagree with this result"));
    _icon->setAccessibleName(QStringLiteral("Disagree with this result"));
    connect(_icon, &QToolButton::clicked, this, &DisagreeButton::open);
    row->addWidget(_icon);
    setCursor(Qt::PointingHandCursor);
}

void DisagreeButton::open()
{
    // open() is public and can be called on the empty, hidden button, so the record is tested
    // again.
    if (_record)
        showFlagSheet(this, *_record, _photos, _extra, _reference);
}

// Catches clicks on the label and the gaps; the tool button handles left clicks on itself, so they
// do not open the sheet twice.
void DisagreeButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the position test lets the user cancel by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QWidget::mouseReleaseEvent(event);
}
