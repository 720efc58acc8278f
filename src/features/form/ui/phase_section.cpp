/*
 * Draws one draw phase as a collapsible card. A checkable header shows the phase's score and
 * weakest metric, and its checked state is the only record of whether the card is open. The
 * constructor builds the metric cards up front, and toggling the header just shows or hides them.
 */
#include "features/form/ui/phase_section.h"

#include "features/form/form_history.h"
#include "features/form/ui/form_parts.h"
#include "features/form/ui/score_widgets.h"
#include "widgets/list_parts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The tile's header: dial, title and subtitle, and an arrow that turns when open.
class PhaseHeader : public QAbstractButton
{
public:
    // Without an `ink` the labels keep their palette colours; with one, the dial, both texts and
    // the arrow use it.
    PhaseHeader(const DrawPhaseResult &phase, std::optional<QColor> ink, QWidget *parent)
        : QAbstractButton(parent), _ink(ink)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(phase.phase);
        auto *row = new QHBoxLayout(this);
        // The wide right margin keeps the texts clear of the arrow, which paintEvent draws between
        // 25 and 15 pixels from the right edge.
        row->setContentsMargins(12, 10, 36, 10);
        row->setSpacing(14);
        row->addWidget(new ScoreDial({phase.avgScore, 44, 5, {}, ink, ink}, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(phase.phase, this);
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        auto *subtitle = new QLabel(QStringLiteral("Weakest: ") + phase.weakestMetric + QStringLiteral(" (")
                                        + QString::number(roundedScore(phase.weakestScore)) + QStringLiteral("/100)"),
                                    this);
        subtitle->setWordWrap(true);
        for (QLabel *label : {title, subtitle}) {
            label->setTextFormat(Qt::PlainText);
            if (ink) {
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, *ink);
                label->setPalette(palette);
            }
        }
        texts->addWidget(title);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // Paints only the arrow, since the dial and the labels are child widgets that paint
    // themselves. QAbstractButton leaves this method pure virtual, so it has to be here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_ink.value_or(palette().color(QPalette::WindowText)), 2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c(width() - 20, height() / 2.0);
        // The sign turns the arrow. Closed, d is 3: the ends lie 3 above the centre and the tip 3
        // below, pointing down. Open, d is -3 and the tip points up.
        const double d = isChecked() ? -3 : 3;
        p.drawLine(c + QPointF(-5, -d), c + QPointF(0, d));
        p.drawLine(c + QPointF(0, d), c + QPointF(5, -d));
    }

private:
    std::optional<QColor> _ink;
};

} // namespace

PhaseSection::PhaseSection(const DrawPhaseResult &phase, bool weakest, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("phaseSection"));
    // Without a parent, the section itself is used to look up the colours.
    const ColorScheme &scheme = listparts::schemeOf(parent ? parent : this);
    // Stays unset for an ordinary phase, so the header then follows the palette.
    std::optional<QColor> ink;
    if (weakest) {
        ink = QColor::fromRgba(scheme.onErrorContainer);
        setStyleSheet(QStringLiteral("#phaseSection { background: %1; border-radius: 12px; }")
                          .arg(QColor::fromRgba(scheme.errorContainer).name()));
    } else {
        setStyleSheet(QStringLiteral("#phaseSection { background: %1; border-radius: 12px; }")
                          .arg(QColor::fromRgba(scheme.surfaceContainerLow).name()));
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = new PhaseHeader(phase, ink, this);
    column->addWidget(_header);
    _details = new QWidget(this);
    auto *details = new QVBoxLayout(_details);
    details->setContentsMargins(12, 0, 12, 12);
    // A phase saved without metrics still opens, to this note instead of an empty space.
    if (phase.metrics.isEmpty())
        details->addWidget(form_parts::smallMuted(QStringLiteral("No detailed breakdown saved for this phase.")));
    for (const FormMetric &metric : phase.metrics)
        details->addWidget(new MetricCard(metric, _details));
    column->addWidget(_details);
    // The signal is connected only after this, so the starting visibility has to be set by hand
    // with the same value as the header. From then on toggled keeps the two in step.
    _header->setChecked(weakest);
    _details->setVisible(weakest);
    connect(_header, &QAbstractButton::toggled, _details, &QWidget::setVisible);
}

bool PhaseSection::isExpanded() const
{
    // Reads the header instead of the details' visibility, which would be false whenever the page
    // itself is hidden.
    return _header->isChecked();
}
