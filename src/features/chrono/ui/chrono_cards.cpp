/*
 * Builds the chronograph's reading and history cards and the sheets they open, along with the
 * rating words and colours. Each card turns its data into labels once, in its constructor, so
 * values and theme colours are fixed at that moment. Using and deleting are left to callbacks
 * passed in by the creator. A history card with an analysis also opens a detail sheet comparing
 * its speed with the saved average; without one it stays a plain row.
 */
#include "features/chrono/ui/chrono_cards.h"

#include "features/chrono/chrono_reconcile.h"
#include "features/chrono/ui/envelope_chart.h"
#include "theme/ui/style_properties.h"
#include "widgets/box_layouts.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/tap_keys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString fixed(double v, int decimals)
{
    // QString::number ignores the locale, so the decimal sign is always a point, unlike the
    // localised dates from chronoRecordedText. For example, 287.46 with 1 decimal gives "287.5".
    return QString::number(v, 'f', decimals);
}

void colour(QLabel *label, const QColor &c)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
    // A style sheet rule wins over the palette, so the colour is set in both places. This replaces
    // any sheet the label had of its own, and name() gives #rrggbb, so alpha is dropped.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
}

QString qualityWord(ShotQuality q)
{
    switch (q) {
    case ShotQuality::high: return QStringLiteral("High");
    case ShotQuality::med: return QStringLiteral("Medium");
    case ShotQuality::low: return QStringLiteral("Low");
    case ShotQuality::bad: return QStringLiteral("Unreliable");
    }
    // Reached only by a value outside the enumeration; without a default case the compiler can
    // warn when a new quality has no word.
    return {};
}

} // namespace

QString acousticsWord(AcousticsRating rating)
{
    switch (rating) {
    case AcousticsRating::excellent: return QStringLiteral("Excellent");
    case AcousticsRating::good: return QStringLiteral("Good");
    case AcousticsRating::fair: return QStringLiteral("Fair");
    case AcousticsRating::poor: return QStringLiteral("Poor");
    }
    return {};
}

QColor acousticsColor(const QWidget *widget, AcousticsRating rating)
{
    const ChronoColors c = ChronoColors::of(widget);
    switch (rating) {
    case AcousticsRating::excellent:
    case AcousticsRating::good: return c.primary;
    // The tertiary colour can be invalid, in which case secondary stands in. The low-quality and
    // disagreement lines on the reading card make the same choice.
    case AcousticsRating::fair: return c.tertiary.isValid() ? c.tertiary : c.secondary;
    case AcousticsRating::poor: return c.error;
    }
    return c.primary;
}

QString chronoRecordedText(const QDateTime &at)
{
    // A default-constructed QLocale follows the application's default locale, so the order of day
    // and month and the 12 or 24 hour clock vary with it.
    const QLocale locale;
    return locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(at.time(), locale.timeFormat(QLocale::ShortFormat));
}

// The builder captures nothing and returns a widget without a parent to the sheet. No answer is
// expected from the reader, so the result callback is empty.
void showChronoAccuracyInfo(QWidget *context)
{
    AdaptiveSheetOptions options;
    options.showDragHandle = true;
    openAdaptiveSheet(
        [](AdaptiveSheet &) {
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("chronoAccuracySheet"));
            auto *col = new QVBoxLayout(w);
            col->setContentsMargins(20, 0, 20, 28);
            col->setSpacing(10);
            col->addWidget(styledText(QStringLiteral("How accurate is this?"), nullptr, 1.4, 600));
            col->addWidget(styledText(QStringLiteral("Chrono times your bow's release and the arrow's impact using your "
                                               "microphone -- no separate hardware chronograph to buy, charge or carry.")));
            col->addWidget(styledText(QStringLiteral(
                "Accuracy depends on how precisely you measure the distance to the target, mic placement, and "
                "background noise. Use a tape measure, not a paced-off or rangefinder guess -- see the distance field "
                "tip. We have no published accuracy number, so cross-check against a hardware chronograph now and "
                "then, especially at first.")));
            col->addWidget(styledText(QStringLiteral("Treat consecutive readings from the same setup as a trend -- closer "
                                               "together or drifting up/down -- rather than trusting any single number "
                                               "to the fps.")));
            col->addSpacing(2);
            col->addWidget(styledText(QStringLiteral("Saved readings history (below) shows your own scatter for this "
                                               "bow/arrow, which is a better read on real-world precision than any "
                                               "number we could publish up front."),
                                "muted", 0.9));
            return w;
        },
        context, [](const std::optional<QVariant> &) {}, options);
}

// Lays out text lines on the left, which take the spare width, and the Use button on the right.
// Optional facts add lines only when present, so the number of lines varies with the reading;
// large enlarges the speed and adds the accuracy link.
ChronoReadingCard::ChronoReadingCard(const ChronoReading &reading, std::function<void()> onUse, bool large,
                                     QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("chronoReadingCard"));
    setStyleRole(this, "card");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    row->addLayout(lines, 1);
    lines->addWidget(styledText(fixed(shownSpeed(reading), 1) + QStringLiteral(" fps"), nullptr, large ? 2.2 : 1.4, 600));
    // Without a launch estimate the second line converts the average to metres per second: 300 fps
    // × 0.3048 shows as 91.4 m/s, and a flight of 0.2132 s as 213 ms. With one, it labels the
    // speed as an estimate and gives the average in fps.
    if (!reading.launchSpeedFps)
        lines->addWidget(styledText(fixed(reading.averageFps * 0.3048, 1) + QStringLiteral(" m/s · flight ")
                                  + fixed(reading.flightSec * 1000, 0)
                                  + QStringLiteral(" ms -- pick an arrow above for an at-the-bow estimate"),
                              "muted", 0.9));
    else
        lines->addWidget(styledText(QStringLiteral("Estimated at the bow · ") + fixed(reading.averageFps, 1)
                                  + QStringLiteral(" fps average over the flight · flight ")
                                  + fixed(reading.flightSec * 1000, 0) + QStringLiteral(" ms"),
                              "muted", 0.9));
    const AcousticsRating rating = reading.acoustics();
    QLabel *acoustics = styledText(QStringLiteral("Acoustics: ") + acousticsWord(rating), nullptr, 0.9, 600);
    acoustics->setObjectName(QStringLiteral("acoustics"));
    colour(acoustics, acousticsColor(this, rating));
    lines->addWidget(acoustics);
    if (reading.quality) {
        QString check = QStringLiteral("Shot check: ") + qualityWord(*reading.quality);
        // Only the first reason is shown, which keeps the line short; first() needs a non-empty
        // list, hence the check.
        if (reading.analysis && !reading.analysis->reasons.isEmpty())
            check += QStringLiteral(" -- ") + reading.analysis->reasons.first();
        QLabel *l = styledText(check, "muted", 0.9);
        const ChronoColors c = ChronoColors::of(this);
        // High and medium keep the muted look, so colour here marks only the shots to doubt.
        if (*reading.quality == ShotQuality::bad)
            colour(l, c.error);
        else if (*reading.quality == ShotQuality::low)
            colour(l, c.tertiary.isValid() ? c.tertiary : c.secondary);
        lines->addWidget(l);
    }
    if (const std::optional<QString> d = ChronoReconcile::disagreement(reading)) {
        QLabel *l = styledText(*d, nullptr, 0.9);
        const ChronoColors c = ChronoColors::of(this);
        colour(l, c.tertiary.isValid() ? c.tertiary : c.secondary);
        lines->addWidget(l);
    }
    if (large) {
        auto *link = new QPushButton(stockIcon(QStringLiteral("info")), QStringLiteral("How accurate is this?"));
        setButtonVariant(link, "text");
        link->setObjectName(QStringLiteral("accuracyLink"));
        QFont f = link->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        f.setUnderline(true);
        link->setFont(f);
        // With the card as context object the connection ends when the card is destroyed, so the
        // lambda can't run on a dead card.
        connect(link, &QPushButton::clicked, this, [this] { showChronoAccuracyInfo(this); });
        lines->addWidget(link, 0, Qt::AlignLeft);
    }
    auto *use = new QPushButton(QStringLiteral("Use"));
    use->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
    setButtonVariant(use, "elevated");
    connect(use, &QPushButton::clicked, this, [onUse] {
        // Calling an empty std::function throws, so a card made without a handler gets a button
        // that does nothing.
        if (onUse)
            onUse();
    });
    row->addWidget(use, 0, Qt::AlignVCenter);
}

ChronoHistoryEntryCard::ChronoHistoryEntryCard(const ChronoReadingEntry &entry,
                                               std::optional<ChronoHistoryAnalysis> analysis,
                                               std::function<void()> onDelete, QWidget *parent)
    : QFrame(parent), _entry(entry), _analysis(std::move(analysis))
{
    setObjectName(QStringLiteral("chronoHistoryEntry"));
    setStyleRole(this, "card");
    // Uses the member because the analysis parameter has been moved from. Without an analysis
    // nothing counts as an outlier.
    _outlier = _analysis && _analysis->isOutlier(entry);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    auto *icon = new QLabel;
    icon->setObjectName(_outlier ? QStringLiteral("outlierIcon") : QStringLiteral("speedIcon"));
    // Both cases use the same timer glyph; the error tint and the object name are what set an
    // outlier apart.
    icon->setPixmap((_outlier ? stockIcon(QStringLiteral("timer"), ChronoColors::of(this).error)
                              : stockIcon(QStringLiteral("timer")))
                        .pixmap(22, 22));
    row->addWidget(icon);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(styledText(fixed(ChronoHistoryAnalysis::historySpeed(entry), 1) + QStringLiteral(" fps"), nullptr, 1.1, 600));
    // Distance is rounded to whole units and only labelled by metric, not converted: 18.3 with
    // metric set reads "18 m". The parts added below depend on what the entry holds, so the
    // subtitle joins two to four of them.
    QStringList parts{chronoRecordedText(entry.recordedAt),
                      fixed(entry.distance, 0) + (entry.metric ? QStringLiteral(" m") : QStringLiteral(" yd"))};
    if (entry.launchSpeedFps)
        parts << QStringLiteral("avg ") + fixed(entry.speedFps, 1) + QStringLiteral(" fps");
    if (const std::optional<AcousticsRating> r = entry.acoustics())
        parts << QStringLiteral("acoustics ") + acousticsWord(*r).toLower();
    QLabel *subtitle = styledText(parts.join(QStringLiteral(" · ")), "muted", 0.9);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    col->addWidget(subtitle);
    row->addLayout(col, 1);
    auto *del = new QToolButton;
    del->setObjectName(QStringLiteral("deleteReading"));
    del->setText(QStringLiteral("Delete"));
    del->setToolTip(QStringLiteral("Delete"));
    DestructiveControls::mark(del);
    del->setStyleSheet(QStringLiteral("color: %1;").arg(ChronoColors::of(this).error.name()));
    connect(del, &QToolButton::clicked, this, [onDelete] {
        if (onDelete)
            onDelete();
    });
    row->addWidget(del);
    // The hand cursor, the TapKeys handler and the mouse path in mouseReleaseEvent all depend on
    // an analysis, as there is nothing to compare without one.
    if (_analysis) {
        setCursor(Qt::PointingHandCursor);
        TapKeys::install(this, [this] { showDetail(); });
    }
}

void ChronoHistoryEntryCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // QToolButton accepts its own mouse events, so clicking Delete doesn't also open the detail.
    // Plain labels let theirs through, so clicking the text does.
    if (_analysis && event->button() == Qt::LeftButton)
        showDetail();
}

void ChronoHistoryEntryCard::showDetail()
{
    if (!_analysis)
        return;
    // Local copies go into the builder, so creating the sheet's content needs no access to this
    // card.
    const ChronoHistoryAnalysis a = *_analysis;
    const ChronoReadingEntry entry = _entry;
    const QColor error = ChronoColors::of(this).error;
    AdaptiveSheetOptions options;
    options.showDragHandle = true;
    openAdaptiveSheet(
        [a, entry, error](AdaptiveSheet &) {
            // The same unrounded speed feeds the headline, the difference and the stand-out test,
            // so the three can't drift apart.
            const double speed = ChronoHistoryAnalysis::historySpeed(entry);
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("chronoDetailSheet"));
            auto *col = new QVBoxLayout(w);
            col->setContentsMargins(20, 0, 20, 28);
            col->addWidget(styledText(fixed(speed, 1) + QStringLiteral(" fps"), nullptr, 1.4, 600));
            col->addWidget(styledText(chronoRecordedText(entry.recordedAt), "muted", 0.9));
            col->addSpacing(16);
            auto *row = new QHBoxLayout;
            row->addWidget(styledText(QStringLiteral("vs. saved average (") + fixed(a.mean, 0) + QStringLiteral(" fps)")), 1);
            QLabel *d = styledText(a.differenceText(speed), nullptr, 1.0, 600);
            d->setObjectName(QStringLiteral("difference"));
            if (a.differenceStandsOut(speed))
                colour(d, error);
            row->addWidget(d);
            col->addLayout(row);
            return w;
        },
        this, [](const std::optional<QVariant> &) {}, options);
}
