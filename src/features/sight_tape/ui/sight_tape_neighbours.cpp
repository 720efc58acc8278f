/*
 * Supplies what the sight tape screen shows or opens beyond its own form: the marks table, the
 * ballistics tools panel, the gear tip and the default pages, sheets and dialogs. The panel keeps
 * what is typed in a BallisticsInputs; an edit is written to InputMemory, handed to the keep
 * callback and then worked out again by BallisticsPanel::build(), whose answers replace the old
 * ones under the input fields. The table and the panel's answers share the card helpers at the
 * top. The dialogs built here open without blocking and answer later through a callback.
 */
#include "features/sight_tape/ui/sight_tape_neighbours.h"

#include "data/archer_repository.h"
#include "data/input_memory.h"
#include "data/profile_repository.h"
#include "features/tools/ui/printing/label_printer_sheet.h"
#include "features/profiles/ui/bow/measurement_guide_screen.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/sight_tape/tape_pdf.h"
#include "features/sight_tape/weather_air_source.h"
#include "features/sight_tape/ui/sight_tape_screen.h"
#include "platform/ui/desktop_print_service.h"
#include "support/service_registry.h"
#include "widgets/navigation_stack.h"
#include "support/number_rules.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/field_grid.h"
#include "widgets/form_controls.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/master_detail.h"
#include "widgets/message_bar.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The word wrap lets a long line fold in a narrow pane; without it the label would demand its full
// width.
QLabel *text(const QString &t, bool mutedText = false)
{
    auto *l = new QLabel(t);
    l->setWordWrap(true);
    if (mutedText)
        setStyleRole(l, "muted");
    return l;
}

QFrame *card()
{
    auto *frame = new QFrame;
    setStyleRole(frame, "card");
    return frame;
}

// A card of rows: leading, title over subtitle, trailing.
QFrame *rowsCard(const std::vector<PanelRow> &rows)
{
    QFrame *frame = card();
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(12);
    int r = 0;
    for (const PanelRow &row : rows) {
        grid->addWidget(new QLabel(row.leading), r, 0);
        auto *title = text(row.title);
        grid->addWidget(title, r, 1);
        auto *trailing = text(row.trailing, true);
        trailing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(trailing, r, 2);
        ++r;
        // The counter r runs over grid rows, not over the given rows, because a subtitle takes a
        // grid row of its own. With two rows of which the first has a subtitle, the titles land in
        // grid rows 0 and 2 and the subtitle in row 1, across columns 1 and 2.
        if (!row.subtitle.isEmpty())
            grid->addWidget(text(row.subtitle, true), r++, 1, 1, 2);
    }
    grid->setColumnStretch(1, 1);
    return frame;
}

// A table that scrolls sideways in a pane narrower than its columns instead of
// widening the page; it is always as tall as its rows and a bar below them.
class TapeSidewaysTable final : public QScrollArea
{
public:
    explicit TapeSidewaysTable(QWidget *table)
    {
        setFrameShape(QFrame::NoFrame);
        // Lets the table grow with a pane wider than its columns. In a narrower pane the table
        // keeps its minimum width and the horizontal bar takes over.
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        table->setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        setWidget(table);
    }

    QSize sizeHint() const override
    {
        return {widget()->sizeHint().width(), height(widget()->sizeHint())};
    }
    // The zero width lets a layout squeeze this area below the table's own width, which is what
    // brings the bar into use. The height is the same as in sizeHint(), so squeezing does not cut
    // rows off.
    QSize minimumSizeHint() const override { return {0, height(widget()->sizeHint())}; }

private:
    // The room for the bar is kept whether it shows or not, so nothing under the
    // table moves when the pane narrows.
    int height(QSize table) const { return table.height() + horizontalScrollBar()->sizeHint().height(); }
};

QFrame *tableCard(const QStringList &head, const std::vector<QStringList> &rows)
{
    QFrame *frame = card();
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 8, 12, 8);
    auto *table = new QWidget;
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int c = 0; c < head.size(); ++c) {
        auto *h = new QLabel(head[c]);
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        h->setAlignment(Qt::AlignRight);
        grid->addWidget(h, 0, c);
    }
    // Grid row 0 holds the heads, so data row r goes to grid row r + 1. Columns are counted per
    // row, so a row shorter than the heads just leaves its last columns empty.
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < rows[std::size_t(r)].size(); ++c) {
            auto *cell = new QLabel(rows[std::size_t(r)][c]);
            cell->setAlignment(Qt::AlignRight);
            grid->addWidget(cell, r + 1, c);
        }
    }
    column->addWidget(new TapeSidewaysTable(table));
    return frame;
}

// Input fields with their answers below them. The constructor builds the fields once and leaves an
// empty layout under each group; refresh() fills those layouts again after an edit. Because the
// fields themselves are not rebuilt, the one being typed in keeps its focus and cursor.
class BallisticsTools : public QWidget
{
public:
    BallisticsTools(const TrajectoryEngine &engine, bool metric, double maxDistance, BallisticsInputs inputs,
                    std::function<void(const BallisticsInputs &)> keep)
        : _engine(engine), _metric(metric), _max(maxDistance), _in(std::move(inputs)), _keep(std::move(keep))
    {
        setObjectName(QStringLiteral("BallisticsTools"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        const QString u = metric ? QStringLiteral("m") : QStringLiteral("yd");
        // Makes a number field tied to one text member of _in and one InputMemory key. The key is
        // kept as a bare pointer inside the handler, so it must be a string literal or something
        // else that outlives the panel. The starting text is set before the handler is connected,
        // so filling the field does not count as an edit.
        auto number = [this](const QString &label, const QString &unit, bool required, double lo, double hi,
                             const QString &term, QString BallisticsInputs::*member, const char *key) {
            auto *f = new NumberField(NumberFieldOptions{label, unit, {}, {}, required, lo, hi, term});
            f->setText(_in.*member);
            connect(f, &NumberField::edited, this, [this, member, key](const QString &t) {
                _in.*member = t;
                InputMemory::instance().set(QString::fromLatin1(key), t);
                changed();
            });
            return f;
        };
        std::vector<int> clocks;
        for (int i = 1; i <= 12; ++i)
            clocks.push_back(i);
        OptionPickerFieldBase::Options clockOptions;
        clockOptions.label = QStringLiteral("Wind from");
        clockOptions.helpTerm = QStringLiteral("wind from");
        OptionPickerField<int>::Items clockItems;
        clockItems.options = clocks;
        clockItems.labelOf = [](const int &c) { return BallisticsPanel::clockText(c); };
        // The clock is kept as a double but picked in whole hours, so it is rounded to the nearest
        // one: 2.6 shows as 3.
        clockItems.value = int(std::lround(_in.clock));
        clockItems.onChanged = [this](const std::optional<int> &c) {
            // An emptied choice is ignored and the last hour stays in force.
            if (!c)
                return;
            _in.clock = *c;
            // Written with one decimal, so 3 is stored as "3.0".
            InputMemory::instance().set(QStringLiteral("ballistics.clock"), QString::number(double(*c), 'f', 1));
            changed();
        };
        layout->addWidget(new SectionHeader(QStringLiteral("Angle cut")));
        layout->addWidget(new FieldGrid(
            {number(QStringLiteral("Distance to target"), u, true, 1, 300, QStringLiteral("angle distance"),
                    &BallisticsInputs::cutDistance, "ballistics.cutDistance"),
             number(QStringLiteral("Angle (+ up, \u2212 down)"), QStringLiteral("\u00B0"), true, -85, 85,
                    QStringLiteral("shot angle"), &BallisticsInputs::cutAngle, "ballistics.cutAngle")},
            156));
        _cut = new QVBoxLayout;
        layout->addLayout(_cut);
        layout->addWidget(new SectionHeader(QStringLiteral("Wind hold")));
        layout->addWidget(new FieldGrid({number(QStringLiteral("Wind speed"), QStringLiteral("mph"), false, 0, 60,
                                                QStringLiteral("wind speed"), &BallisticsInputs::windSpeed,
                                                "ballistics.windSpeed"),
                                         new OptionPickerField<int>(clockOptions, std::move(clockItems))},
                                        156));
        _wind = new QVBoxLayout;
        layout->addLayout(_wind);
        _tables = new QVBoxLayout;
        layout->addLayout(_tables);
        layout->addWidget(new SectionHeader(QStringLiteral("Full shot")));
        layout->addWidget(number(QStringLiteral("Today's density altitude"), QStringLiteral("ft"), false, -2000, 20000,
                                 QStringLiteral("density altitude"), &BallisticsInputs::todayDa, "ballistics.todayDa"));
        _full = new QVBoxLayout;
        layout->addLayout(_full);
        layout->addWidget(new SectionHeader(QStringLiteral("Range forgiveness")));
        layout->addWidget(number(QStringLiteral("Target zone height"), metric ? QStringLiteral("cm") : QStringLiteral("in"),
                                 false, 1, 200, QStringLiteral("target zone"), &BallisticsInputs::zoneSize,
                                 "ballistics.zoneSize"));
        _forgive = new QVBoxLayout;
        layout->addLayout(_forgive);
        layout->addWidget(new SectionHeader(QStringLiteral("Fixed pins")));
        auto *pins = new QLineEdit(_in.pins);
        pins->setPlaceholderText(QStringLiteral("20, 30, 40, 50, 60"));
        connect(pins, &QLineEdit::textEdited, this, [this](const QString &t) {
            _in.pins = t;
            InputMemory::instance().set(QStringLiteral("ballistics.pins"), t);
            changed();
        });
        layout->addWidget(text(QStringLiteral("Pin distances (%1)").arg(u)));
        layout->addWidget(pins);
        layout->addWidget(text(QStringLiteral("Separate them with commas"), true));
        _pins = new QVBoxLayout;
        layout->addLayout(_pins);
        // Comes last because refresh() clears and fills all six answer layouts, which must exist
        // by then.
        refresh();
    }

private:
    void changed()
    {
        // The owner hears of the new inputs before the answers are worked out, so a panel built
        // later from the owner's copy starts with the same values.
        if (_keep)
            _keep(_in);
        refresh();
    }
    static void clear(QLayout *layout)
    {
        // takeAt() hands over the layout item but not its widget, so both are deleted. Deleting
        // only the item would leave the old answer visible on the panel. Labels inside a card go
        // with the card, their parent.
        while (QLayoutItem *item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
    // Works out all answers from the current inputs and replaces what the six layouts show. It is
    // called on each edit, so it must not touch the input fields, which are sending the signal at
    // that moment.
    void refresh()
    {
        const BallisticsPanel p = BallisticsPanel::build(_engine, _metric, _max, _in);
        for (QLayout *l : {static_cast<QLayout *>(_cut), static_cast<QLayout *>(_wind), static_cast<QLayout *>(_tables),
                           static_cast<QLayout *>(_full), static_cast<QLayout *>(_forgive),
                           static_cast<QLayout *>(_pins)})
            clear(l);
        _cut->addWidget(text(QStringLiteral("For uphill and downhill shots. Enter the distance your rangefinder shows "
                                            "(along your line of sight) and the angle: plus for uphill, minus for "
                                            "downhill. The answer is the distance to set your sight for."),
                             true));
        _cut->addWidget(rowsCard({{{}, p.cutTitle, p.cutSubtitle, {}}}));
        _wind->addWidget(text(QStringLiteral("Picture a clock around you, facing the target: 12 is straight ahead, 3 is "
                                             "your right, 9 your left. Wind is in mph and drift in inches, whichever "
                                             "distance unit the tape uses."),
                              true));
        _wind->addWidget(text(p.crosswindLine));
        _wind->addWidget(rowsCard(p.windRows));
        _tables->addWidget(new SectionHeader(QStringLiteral("Downrange")));
        _tables->addWidget(tableCard(p.downrangeHead, p.downrangeRows));
        _tables->addWidget(text(p.launchNote, true));
        _tables->addWidget(new SectionHeader(QStringLiteral("Cut chart")));
        _tables->addWidget(text(QStringLiteral("Shoot-for distance by line-of-sight distance and angle (either up or down)."), true));
        _tables->addWidget(tableCard(p.cutHead, p.cutRows));
        _full->addWidget(text(p.todayCaption, true));
        // When the shot is out of reach, the panel's title moves down to the subtitle and the
        // verdict takes its place. Range forgiveness below does the same.
        if (p.fullShotOutOfReach)
            _full->addWidget(rowsCard({{{}, QStringLiteral("Out of reach"), p.fullShotTitle, {}}}));
        else
            _full->addWidget(rowsCard(p.fullShotRows));
        _forgive->addWidget(text(QStringLiteral("How far off you can judge the distance and still hit a target zone of "
                                                "this height, with the pin set for the middle of it."),
                                 true));
        if (p.forgivenessOutOfReach)
            _forgive->addWidget(rowsCard({{{}, QStringLiteral("Out of reach"), p.forgivenessTitle, {}}}));
        else
            _forgive->addWidget(rowsCard({{{}, p.forgivenessTitle, p.forgivenessSubtitle, {}}}));
        _pins->addWidget(text(QStringLiteral("For a fixed-pin sight: where each pin sits, and which pin to use (and how "
                                             "high or low it lands) for the distances in between."),
                              true));
        // A non-empty noPins text stands in for both cards, the pins and the holds between them.
        if (!p.noPins.isEmpty()) {
            _pins->addWidget(text(p.noPins));
        } else {
            _pins->addWidget(rowsCard(p.pinRows));
            _pins->addWidget(rowsCard(p.holdRows));
        }
    }

    // Held by value, so the panel does not depend on the life of the engine passed to the
    // constructor.
    TrajectoryEngine _engine;
    bool _metric;
    double _max;
    BallisticsInputs _in;
    // May be empty; changed() tests it before the call.
    std::function<void(const BallisticsInputs &)> _keep;
    QVBoxLayout *_cut, *_wind, *_tables, *_full, *_forgive, *_pins;
};

} // namespace

std::unique_ptr<TapeAirSource> makeTapeAirSource()
{
    return std::make_unique<WeatherAirSource>();
}

// Leaves entries that are already set alone, so a caller can replace single actions and get the
// defaults for the rest. The callbacks stored here keep a pointer to the registry, which therefore
// has to outlive the neighbours.
void fillDefaultNeighbours(SightTapeNeighbours &n, ServiceRegistry &services)
{
    ServiceRegistry *registry = &services;
    if (!n.addBow)
        n.addBow = [registry](QWidget *context, std::function<void(qint64)> added) {
            addBowFromPicker(context, *registry, std::move(added));
        };
    if (!n.createBow)
        n.createBow = [registry](QWidget *context, const BowProfile &typed, std::function<void(qint64)> added) {
            addBowFromPicker(context, *registry, std::move(added), typed);
        };
    if (!n.addArrow)
        n.addArrow = [registry](QWidget *context, std::function<void(qint64)> added) {
            addArrowFromPicker(context, *registry, std::move(added));
        };
    if (!n.measureOnBow)
        n.measureOnBow = [registry](QWidget *context, qint64 bowId, std::function<void()> closed) {
            auto *page = new MeasurementGuideScreen(*registry, bowId);
            // The page reports its end through its destruction, however it is closed. With the
            // context as receiver, Qt drops the connection when the context goes first, so the
            // callback is not run for a screen that no longer exists. The connection is made
            // before the page is opened, so no early end is missed.
            QObject::connect(page, &QObject::destroyed, context, [closed] { closed(); });
            openDetail(context, page);
        };
    if (!n.showLabelPrinterSheet)
        n.showLabelPrinterSheet = [](QWidget *context, const TapeLayout &layout, const QString &title) {
            showLabelPrinterSheet(context, layout, title);
        };
    if (!n.confirmCreateBow)
        n.confirmCreateBow = [](QWidget *context, std::function<void()> create) {
            auto *dialog = new QDialog(context->window());
            dialog->setWindowTitle(QStringLiteral("Save tape"));
            auto *layout = new QVBoxLayout(dialog);
            layout->addWidget(text(QStringLiteral("This tape needs a bow profile to save against. Create one now from the "
                                                  "details you typed?")));
            auto *buttons = new QDialogButtonBox;
            buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
            buttons->addButton(QStringLiteral("Create bow profile"), QDialogButtonBox::AcceptRole);
            QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
            QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
            layout->addWidget(buttons);
            // Only the accept button leads to the callback; Cancel and closing the window end with
            // another result, and the caller then hears nothing.
            whenDialogFinishes(dialog, context, [create = std::move(create)](int result) {
                if (result == QDialog::Accepted)
                    create();
            });
            // open() returns at once, unlike exec(), so the code after the call runs before the
            // archer has answered.
            dialog->open();
        };
    if (!n.askTapeName)
        n.askTapeName = [](QWidget *context, const QString &defaultName,
                           std::function<void(const QString &)> named) {
            auto *dialog = new QDialog(context->window());
            dialog->setWindowTitle(QStringLiteral("Save tape"));
            auto *layout = new QVBoxLayout(dialog);
            layout->addWidget(new QLabel(QStringLiteral("Name")));
            auto *name = new QLineEdit(defaultName);
            layout->addWidget(name);
            auto *buttons = new QDialogButtonBox;
            buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
            buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
            QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
            QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
            layout->addWidget(buttons);
            name->setFocus();
            // The line edit belongs to the dialog, so its text has to be read here, while the
            // dialog still exists. The name is trimmed, so " Elk " arrives as "Elk", and an empty
            // name is passed on as it is.
            whenDialogFinishes(dialog, context, [name, named = std::move(named)](int result) {
                if (result == QDialog::Accepted)
                    named(name->text().trimmed());
            });
            dialog->open();
        };
}

QWidget *makeGearNeededCard(ServiceRegistry &services, bool needsBow, bool needsArrow)
{
    auto *card = new GearNeededCard(needsBow, needsArrow, true, services.get<ArcherRepository>(),
                                    services.get<ProfileRepository>());
    // A card without a tip is thrown away, and null tells the caller to add nothing to its layout.
    if (!card->nudge()) {
        delete card;
        return nullptr;
    }
    return card;
}

// Builds one row from a mark: the distance in front, the pin travel or sight number as the title,
// the arrow speed at the end. Without a scale the title is inches alone; with one it is the sight
// number followed by the inches in brackets.
PanelRow tapeTableRow(const TapeMark &mark, const TrajectoryEngine &engine, const QString &unitLabel, bool metric,
                      const SightGeometry &geometry, const std::optional<SightScale> &scale, double zeroMark,
                      double wheelFactor)
{
    PanelRow row;
    row.leading = fmt(mark.distance, 0) + QLatin1Char(' ') + unitLabel;
    // The wheel factor enters only the inches shown, not the sight number. With a factor of 2, a
    // travel of 0.25 in reads as 0.5 in, while markAfter() still gets 0.25.
    const double travel = mark.markIn * geometry.factor();
    const QString inches = fmt(travel * wheelFactor, 3);
    if (!scale) {
        row.title = inches + QStringLiteral(" in");
    } else {
        const double s = scale->markAfter(zeroMark, travel);
        // The decimals follow the highest division number: 10 divisions count to 9 and need one
        // digit, 100 count to 99 and need two, and a single division needs none. With click
        // notation the scale gives the number of digits, and at least one is used.
        const int width = int(QString::number(qint64(scale->markDivisions - 1)).size());
        const int digits = scale->clickNotation ? std::max(1, scale->_clickDigits())
                                                : (scale->markDivisions > 1 ? std::max(1, width) : 0);
        row.title = (std::isfinite(s) ? fmt(s, digits) : QStringLiteral("\u2013")) + QStringLiteral("   (") + inches
                    + QStringLiteral(" in)");
    }
    // An engine that throws for this distance costs the row its speed, shown as a dash, and not
    // the whole table.
    try {
        // The engine takes metres, so yards are converted first: 60 yd is asked for as 54.864 m.
        row.trailing = fmt(engine.speedAtFps(metric ? mark.distance : mark.distance * 0.9144), 0) + QStringLiteral(" fps");
    } catch (const std::exception &) {
        row.trailing = QStringLiteral("\u2013");
    }
    return row;
}

QWidget *makeTapeTable(const std::vector<TapeMark> &tape, const TrajectoryEngine &engine,
                       const SightTapeController &c, const CatalogData &)
{
    std::vector<PanelRow> rows;
    // Text that is no number counts as 0, so the sight numbers then start from zero.
    const double zeroMark = parseNum(c.text(TapeField::zeroMark), 0);
    for (const TapeMark &m : tape)
        rows.push_back(tapeTableRow(m, engine, c.unitLabel(), c.metric(), c.geometry(), c.sightScale(), zeroMark,
                                    c.wheelFactor()));
    QFrame *frame = rowsCard(rows);
    frame->setObjectName(QStringLiteral("TapeTable"));
    return frame;
}

QWidget *makeBallisticsTools(const TrajectoryEngine &engine, bool metric, double maxDistance,
                             const BallisticsInputs &inputs, std::function<void(const BallisticsInputs &)> keep)
{
    return new BallisticsTools(engine, metric, maxDistance, inputs, std::move(keep));
}
