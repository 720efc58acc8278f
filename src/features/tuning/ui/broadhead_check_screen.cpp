/*
 * Compares where broadheads land with where field points land, using two plotted groups of the
 * active archer. The screen stores only the two chosen group ids; each buildBody fetches the
 * groups again and looks the ids up in them. When both are found, plotted() brings each group to a
 * common standard, BroadheadCheck::compare gives the verdict, and the result card, drawing and
 * advice follow from it. New groups come from plotGroup, whose callback saves them to the
 * repository. Picking a group changes an id and queues a rebuild.
 */
#include "features/tuning/ui/broadhead_check_screen.h"

#include "data/analysis/photo_group_repository.h"
#include "data/archer_repository.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/scoring/round_format.h"
#include "features/scoring/ui/tap_plot/tap_plot_screen.h"
#include "features/tuning/ui/tuning_screen.h"
#include "help/ui/controls/help_controls.h"
#include "support/clock.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/form_controls.h"
#include "widgets/list_parts.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"
#include "widgets/option_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace listparts;

namespace {

// Both groups on one set of rings: field points as dots, broadheads as rings, each
// group's centre as a cross.
class TwoGroupsPainter : public QWidget
{
public:
    TwoGroupsPainter(QList<QPointF> fieldPoints, QList<QPointF> broadheads)
        : _field(std::move(fieldPoints)), _heads(std::move(broadheads))
    {
        setObjectName(QStringLiteral("two-groups"));
        setFixedSize(260, 260);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = schemeOf(this);
        const QColor primary = color(s.primary), error = color(s.error), guide = color(s.outlineVariant);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        // The 4 pixel margin keeps the outer ring's pen inside the widget: at 260 by 260 the
        // radius is 126.
        const double r = std::min(width(), height()) / 2.0 - 4;
        p.setPen(QPen(guide, 1.5));
        p.setBrush(Qt::NoBrush);
        for (const double k : {1.0, 0.66, 0.33})
            p.drawEllipse(c, r * k, r * k);
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        // Shots are measured from the centre in outer ring radii with y pointing up, while widget
        // y points down, hence the minus. With r = 126, a shot at (0.5, 0.5) lands at pixel (193,
        // 67).
        const auto at = [&](QPointF shot) { return QPointF(c.x() + shot.x() * r, c.y() - shot.y() * r); };
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        for (const QPointF &shot : _field)
            p.drawEllipse(at(shot), 5, 5);
        p.setPen(QPen(error, 2));
        // The brush must be cleared after the filled dots, or the broadheads would be drawn filled
        // as well and look like field points.
        p.setBrush(Qt::NoBrush);
        for (const QPointF &shot : _heads)
            p.drawEllipse(at(shot), 5, 5);
        const auto cross = [&](const QList<QPointF> &shots, const QColor &ink) {
            // Without this an empty group would divide by zero when the mean is taken.
            if (shots.isEmpty())
                return;
            QPointF mean;
            for (const QPointF &shot : shots)
                mean += shot;
            // The average is taken in shot units and converted once, so the cross marks the true
            // group centre at any widget size.
            const QPointF m = at(mean / double(shots.size()));
            p.setPen(QPen(ink, 2.5));
            p.drawLine(QPointF(m.x() - 8, m.y()), QPointF(m.x() + 8, m.y()));
            p.drawLine(QPointF(m.x(), m.y() - 8), QPointF(m.x(), m.y() + 8));
        };
        cross(_field, primary);
        cross(_heads, error);
    }

private:
    QList<QPointF> _field;
    QList<QPointF> _heads;
};

// A legend entry: a dot or a ring and its label.
QWidget *legendEntry(bool ring, const QColor &ink, const QString &text)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *mark = new QLabel;
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label, as a pixmap
        // should not be copied while it is being painted on. With radius 5 and a 2 pixel pen, the
        // ring reaches 6 from the centre at 7 and so fits the 14 pixel square.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        if (ring) {
            p.setPen(QPen(ink, 2));
            p.drawEllipse(QPointF(7, 7), 5, 5);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QPointF(7, 7), 5, 5);
        }
    }
    mark->setPixmap(pixmap);
    row->addWidget(mark);
    row->addWidget(new QLabel(text));
    return box;
}

} // namespace

BroadheadCheckScreen::BroadheadCheckScreen(ServiceRegistry &services, QWidget *parent)
    : ToolPage(barOptions(QStringLiteral("Broadhead check"), QStringLiteral("landscape"), BarHelp::help), parent), _services(services)
{
    setObjectName(QStringLiteral("BroadheadCheckScreen"));
    // The body depends on both repositories: the active archer decides whose groups are listed,
    // and plotGroup adds a group without asking for a rebuild itself.
    watch(services.get<ArcherRepository>());
    watch(services.get<PhotoGroupRepository>());
    rebuild();
}

QList<PhotoGroupSession> BroadheadCheckScreen::groups() const
{
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    // Groups are stored under an archer's id, so with no active archer, or one without an id, the
    // list is empty and buildBody shows the note about needing two groups.
    if (!archer || !archer->id)
        return {};
    return _services.get<PhotoGroupRepository>().forArcher(*archer->id);
}

PlottedGroup BroadheadCheckScreen::plotted(const PhotoGroupSession &group)
{
    const RoundFormat format = RoundFormat::byId(group.formatId);
    double radius = 0, distance = 0;
    // The "3d" format takes a fixed radius and the group's own distance, or 20 yd when none was
    // recorded. Every other format supplies both values itself, and a distance stored with the
    // group is then not used.
    if (format.id() == QLatin1String("3d")) {
        radius = 4.25;
        distance = group.distanceYd.value_or(20);
    } else {
        radius = format.faceRadiusIn();
        distance = format.distanceYd();
    }
    PlottedGroup result;
    result.distanceYd = distance;
    // The hits are converted with their own group's radius and distance, which lets groups plotted
    // on different faces share one comparison and one drawing.
    for (const PlottedHit &hit : group.hits)
        result.shots.append(BroadheadCheck::toStandard(hit.hit, radius, distance));
    return result;
}

QString BroadheadCheckScreen::groupLabel(const PhotoGroupSession &group)
{
    // A fixed locale keeps month names and the AM/PM clock in English, in line with the rest of
    // the label, whatever the system language is.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const RoundFormat format = RoundFormat::byId(group.formatId);
    return locale.toString(group.recordedAt.date(), QStringLiteral("MMM d")) + QLatin1Char(' ')
           + locale.toString(group.recordedAt.time(), QStringLiteral("h:mm AP")) + QStringLiteral(" · ")
           + (format.id() == QLatin1String("3d") ? QStringLiteral("3D") : format.name()) + QStringLiteral(" · ")
           + QString::number(group.hits.size()) + QStringLiteral(" arrows");
}

void BroadheadCheckScreen::chooseFieldPoints(std::optional<qint64> groupId)
{
    // An empty id clears the choice. Only the id is kept, so a group that is no longer in the list
    // simply reads as not chosen at the next build.
    _fieldId = groupId;
    queueRebuild();
}

void BroadheadCheckScreen::chooseBroadheads(std::optional<qint64> groupId)
{
    _broadheadId = groupId;
    queueRebuild();
}

QWidget *BroadheadCheckScreen::plotGroup()
{
    // The plot page can outlive this screen, and the callback belongs to that page. The QPointer
    // turns null when the screen is destroyed, so the callback can stop before it touches a dead
    // object.
    QPointer<BroadheadCheckScreen> self(this);
    auto *page = new TapPlotScreen(std::nullopt, std::nullopt, [self](const PhotoGroupResult &result) {
        if (!self || result.hits.isEmpty())
            return;
        // The archer is read when the result arrives, not when the page opens, so the group goes
        // to whoever is active at that moment.
        const std::optional<ArcherProfile> archer = self->_services.get<ArcherRepository>().active();
        if (!archer || !archer->id)
            return;
        PhotoGroupSession group;
        group.archerId = *archer->id;
        group.formatId = result.formatId;
        group.hits = result.hits;
        // A Clock in the registry takes precedence over the system clock, which lets the recorded
        // time be controlled from outside.
        group.recordedAt = (self->_services.find<Clock>() ? self->_services.get<Clock>() : Clock::system()).now();
        group.distanceYd = result.distanceYd;
        try {
            self->_services.get<PhotoGroupRepository>().add(group);
        } catch (const std::exception &error) {
            // A failed save is logged here so that the exception does not travel out through the
            // plot page that called back.
            ErrorLog::record(QStringLiteral("Broadhead group"), error);
        }
    });
    // The page goes onto the navigation stack if there is one, else into the detail pane. When
    // neither takes it, nobody owns it, so it is deleted and the caller gets null.
    if (NavigationStack *stack = NavigationStack::of(this))
        stack->push(page);
    else if (!openDetail(this, page)) {
        delete page;
        return nullptr;
    }
    return page;
}

void BroadheadCheckScreen::openTuning()
{
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    // Opens on the active archer's current bow. Without an archer or an active bow, the tuning
    // screen is given no bow id.
    auto *page = new TuningScreen(_services, archer ? archer->activeBowId : std::nullopt);
    if (NavigationStack *stack = NavigationStack::of(this))
        stack->push(page);
    else if (!openDetail(this, page))
        delete page;
}

void BroadheadCheckScreen::buildBody(QVBoxLayout *column)
{
    const ColorScheme &s = schemeOf(this);
    column->addWidget(new TutorialCard(QStringLiteral("Broadhead check")));
    column->addWidget(smallMuted(QStringLiteral("Shoot a group with field points and another with broadheads from the "
                                                "same distance, plot each one, then pick them here to see how far apart "
                                                "they land.")));
    // Fetched once for each build, so the pickers and the lookups below work on the same set of
    // groups.
    const QList<PhotoGroupSession> list = groups();
    const auto byId = [&list](std::optional<qint64> id) -> std::optional<PhotoGroupSession> {
        for (const PhotoGroupSession &group : list)
            if (id && group.id == id)
                return group;
        return std::nullopt;
    };
    if (list.size() >= 2) {
        // The leading empty option is how the archer takes a choice back. It is labelled "Choose a
        // group", like the placeholder.
        std::vector<std::optional<qint64>> options{std::nullopt};
        for (const PhotoGroupSession &group : list)
            options.push_back(group.id);
        const auto picker = [&](const QString &label, std::optional<qint64> value, const char *name,
                                void (BroadheadCheckScreen::*choose)(std::optional<qint64>)) {
            OptionPickerField<std::optional<qint64>>::Items items;
            items.options = options;
            // The field keeps its labeller: it holds its own copy of the groups.
            items.labelOf = [list](const std::optional<qint64> &id) {
                for (const PhotoGroupSession &group : list)
                    if (id && group.id == id)
                        return groupLabel(group);
                return QStringLiteral("Choose a group");
            };
            // There are two layers of optional: the outer one says whether the field has a
            // selection, the inner one is the id itself. An unset or vanished id becomes an empty
            // outer value, so the field shows its placeholder.
            items.value = value && byId(value) ? std::optional<std::optional<qint64>>(value) : std::nullopt;
            items.onChanged = [this, choose](const std::optional<std::optional<qint64>> &id) {
                // No selection and the empty option both come out as an unset id, so the choose
                // methods need to handle only one kind of nothing.
                const std::optional<qint64> chosen = id ? *id : std::nullopt;
                // Deferred to the next turn of the event loop so the picker can finish its own
                // change handling before a rebuild is queued. Passing this as context drops the
                // call if the screen is destroyed first.
                QTimer::singleShot(0, this, [this, choose, chosen] { (this->*choose)(chosen); });
            };
            OptionPickerFieldBase::Options field = profiles::pickerOptions(label);
            field.placeholder = QStringLiteral("Choose a group");
            field.helpTerm = QStringLiteral("broadhead groups");
            auto *widget = new OptionPickerField<std::optional<qint64>>(field, std::move(items));
            widget->setObjectName(QString::fromLatin1(name));
            column->addWidget(widget);
        };
        picker(QStringLiteral("Field points group"), _fieldId, "field-picker", &BroadheadCheckScreen::chooseFieldPoints);
        picker(QStringLiteral("Broadheads group"), _broadheadId, "broadhead-picker",
               &BroadheadCheckScreen::chooseBroadheads);
    } else {
        QLabel *note = smallMuted(
            QStringLiteral("You need two plotted groups. Plot one for each set of arrows, then come back."));
        note->setObjectName(QStringLiteral("need-two"));
        column->addWidget(note);
    }

    const std::optional<PhotoGroupSession> field = byId(_fieldId);
    const std::optional<PhotoGroupSession> heads = byId(_broadheadId);
    if (field && heads) {
        // The order matters from here on: field points come first and broadheads second, both in
        // the comparison and in the drawing, where it decides dots or rings.
        const PlottedGroup a = plotted(*field);
        const PlottedGroup b = plotted(*heads);
        const BroadheadResult result = BroadheadCheck::compare(a, b);
        column->addWidget(new SectionHeader(QStringLiteral("Result")));
        QFrame *box = card(nullptr, 14, 8);
        box->setObjectName(QStringLiteral("result-card"));
        if (result.verdict == BroadheadVerdict::together)
            box->setStyleSheet(QStringLiteral("QFrame#result-card { background: %1; }").arg(color(s.primaryContainer).name()));
        const QString title = result.verdict == BroadheadVerdict::apart
                                  ? QStringLiteral("Broadheads land ") + result.offsetWords()
                                        + QStringLiteral(" of the field points")
                              : result.verdict == BroadheadVerdict::together
                                  ? QStringLiteral("Broadheads and field points group together")
                                  : QStringLiteral("Not enough arrows to say yet");
        QLabel *headline = heading(title, 1.15);
        headline->setWordWrap(true);
        headline->setObjectName(QStringLiteral("result-title"));
        cardLayout(box)->addWidget(headline);
        // With too few arrows the offset and tolerance are not shown. Otherwise an offset of 2.34
        // reads "2.3 in" and a distance of 19.6 reads "20 yd".
        if (result.verdict != BroadheadVerdict::notEnough) {
            QLabel *detail = bodyText(QStringLiteral("The two group centres are ")
                                      + QString::number(result.offset(), 'f', 1) + QStringLiteral(" in apart at ")
                                      + QString::number(std::llround(result.distanceYd)) + QStringLiteral(" yd. Up to ")
                                      + QString::number(result.tolerance, 'f', 1)
                                      + QStringLiteral(" in is inside normal scatter."));
            detail->setObjectName(QStringLiteral("result-detail"));
            cardLayout(box)->addWidget(detail);
        }
        // A gap of exactly 3 yd is accepted: 20 and 23 give no warning, 20 and 24 do. It is tested
        // apart from the verdict, so it can also appear under a result of "together".
        if (std::abs(a.distanceYd - b.distanceYd) > 3) {
            QLabel *warning = bodyText(QStringLiteral("These were shot at different distances, which hides the "
                                                      "difference. Shoot both from the same distance for a fair "
                                                      "comparison."));
            warning->setObjectName(QStringLiteral("distance-warning"));
            warning->setStyleSheet(QStringLiteral("color: %1;").arg(color(s.error).name()));
            cardLayout(box)->addWidget(warning);
        }
        column->addWidget(box);
        column->addWidget(new TwoGroupsPainter(a.shots, b.shots), 0, Qt::AlignHCenter);
        auto *legend = new QHBoxLayout;
        legend->addStretch(1);
        legend->addWidget(legendEntry(false, color(s.primary), QStringLiteral("Field points")));
        legend->addWidget(legendEntry(true, color(s.error), QStringLiteral("Broadheads")));
        legend->addStretch(1);
        column->addLayout(legend);
        column->addWidget(new SectionHeader(QStringLiteral("What to do")));
        const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
        // Advice depends on the shooting hand; without an active archer it is written for a
        // right-handed one.
        for (const QString &line : result.advice(!archer || archer->rightHanded)) {
            QLabel *paragraph = bodyText(line);
            paragraph->setObjectName(QStringLiteral("advice"));
            column->addWidget(paragraph);
        }
    }

    // Added whatever the state above, because plotting is the way to reach the two groups the
    // comparison needs.
    auto *buttons = new QHBoxLayout;
    auto *plot = new QPushButton(QStringLiteral("Plot a group"));
    plot->setObjectName(QStringLiteral("plot-group"));
    connect(plot, &QPushButton::clicked, this, &BroadheadCheckScreen::plotGroup);
    auto *tuning = new QPushButton(QStringLiteral("Broadhead tuning"));
    tuning->setObjectName(QStringLiteral("broadhead-tuning"));
    setButtonVariant(tuning, "outlined");
    connect(tuning, &QPushButton::clicked, this, &BroadheadCheckScreen::openTuning);
    buttons->addWidget(plot);
    buttons->addWidget(tuning);
    buttons->addStretch(1);
    column->addLayout(buttons);
}
