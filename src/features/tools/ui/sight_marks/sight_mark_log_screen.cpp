/*
 * Shows one bow's sight marks as a chart, analysis notes and a history, and lets the user log,
 * inspect, delete and restore them. Each build picks the bow, reloads its marks into _entries and
 * computes _analysis from them; the chart, the flags in the history and the detail sheet all work
 * from that pair. Logging and deleting write to the repository, which the screen watches, instead
 * of editing _entries. The row handlers hold copies of their marks, since _entries is replaced on
 * the next build.
 */
#include "features/tools/ui/sight_marks/sight_mark_log_screen.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "data/sight_mark_repository.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/tools/common/tool_formats.h"
#include "features/tools/ui/sight_marks/log_sight_mark_sheet.h"
#include "features/tools/ui/sight_marks/sight_mark_chart.h"
#include "help/ui/controls/help_controls.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/option_picker.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/gesture_row.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/equipment_icons.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/list_parts.h"
#include "widgets/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace listparts;

namespace {

// Distances are rounded for display, so 18.6 reads as 19. showDetail compares the exact values, so
// two marks that read the same here may still count as different distances.
QString distanceText(const SightMarkEntry &e)
{
    return QString::number(e.distance, 'f', 0) + QLatin1Char(' ') + unitShort(e.unit);
}

// QString::number writes the minus sign itself, so only the plus has to be added: 0.25 gives
// "+0.25", -0.1 gives "-0.10" and zero gives "+0.00".
QString signedTwo(double value)
{
    return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', 2);
}

// A label and value row of the detail sheet; the value in the error colour when flagged.
QWidget *detailRow(const QString &label, const QString &value, bool flagged, const QColor &error)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(bodyText(label), 1);
    auto *valueLabel = bodyText(value);
    valueLabel->setObjectName(flagged ? QStringLiteral("flagged-value") : QStringLiteral("value"));
    QFont font = valueLabel->font();
    font.setWeight(QFont::DemiBold);
    valueLabel->setFont(font);
    // Only the text colour of a copied palette is replaced, so the label keeps its other colours.
    if (flagged) {
        QPalette palette = valueLabel->palette();
        palette.setColor(QPalette::WindowText, error);
        valueLabel->setPalette(palette);
    }
    layout->addWidget(valueLabel);
    return row;
}

} // namespace

// Deletes a stored mark and offers to put it back. A mark without an id cannot be addressed in the
// repository, so it is ignored.
void deleteSightMarkWithUndo(QWidget *context, SightMarkRepository &marks, const SightMarkEntry &entry)
{
    if (!entry.id)
        return;
    QWidget *area = messageArea(context);
    try {
        marks.remove(*entry.id);
    } catch (const std::exception &) {
        // A failed removal ends here, so no message claims a deletion that did not happen.
        return;
    }
    // Undo adds the mark as a new record, so the stored identity and the change and deletion times
    // are cleared. Bow, distance, value, notes and loggedAt stay, so the restored mark keeps its
    // original date. Code holding the old id will not find it again.
    SightMarkEntry restored = entry;
    restored.id.reset();
    restored.uuid.reset();
    restored.updatedAt.reset();
    restored.deletedAt.reset();
    // The message goes to the context itself when it has no message area. The Undo action may run
    // long after this function has returned, so it owns a copy of the mark, but it refers to the
    // repository, which must outlive the message.
    showMessageBar(area ? area : context, QStringLiteral("Deleted the ") + distanceText(entry) + QStringLiteral(" mark."),
                   4000, MessageAction{QStringLiteral("Undo"), [&marks, restored] {
                                           try {
                                               marks.add(restored);
                                           } catch (const std::exception &) {
                                           }
                                       }});
}

SightMarkLogScreen::SightMarkLogScreen(ServiceRegistry &services, QWidget *parent)
    : ToolPage(barOptions(QStringLiteral("Sight-mark log"), QStringLiteral("timeline"), BarHelp::help), parent), _services(services)
{
    setObjectName(QStringLiteral("SightMarkLogScreen"));
    // The page depends on three stores: the bows, the active archer's bow and the marks. All three
    // are watched before the first build.
    watch(services.get<ProfileRepository>());
    watch(services.get<ArcherRepository>());
    watch(services.get<SightMarkRepository>());
    rebuild();
}

// The id is not checked here; one that matches no bow makes buildBody show the gear card.
void SightMarkLogScreen::selectBow(qint64 bowId)
{
    _selectedBowId = bowId;
    rebuild();
}

void SightMarkLogScreen::buildBody(QVBoxLayout *column)
{
    auto &profiles = _services.get<ProfileRepository>();
    // The active archer's bow is only a starting point. Once a bow is selected it stays selected,
    // even if the active archer changes later; while there is none, each build asks again.
    if (!_selectedBowId)
        if (const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active())
            _selectedBowId = archer->activeBowId;
    const QList<BowProfile> bows = profiles.bows();
    std::optional<BowProfile> bow;
    // The test for b.id matters because two empty optionals compare equal: without it, a bow that
    // has no id would match an empty selection.
    for (const BowProfile &b : bows)
        if (b.id && b.id == _selectedBowId)
            bow = b;
    // Without a bow there is nothing to log against. The marks and analysis of an earlier build
    // are cleared too, so the members do not keep describing a bow that is no longer shown.
    if (!bow) {
        setFloatingButton(QString());
        column->addWidget(new GearNeededCard(true, false, false, _services.get<ArcherRepository>(), profiles));
        _entries.clear();
        _analysis = MarkCurveAnalysis::empty();
        return;
    }
    // The analysis must come from the same list that is shown, because flags and residuals are
    // looked up by the ids of these entries.
    _entries = _services.get<SightMarkRepository>().forBow(*bow->id);
    _analysis = MarkCurveAnalysis::compute(_entries);

    column->addWidget(new TutorialCard(QStringLiteral("Sight-mark log")));

    std::vector<qint64> ids;
    for (const BowProfile &b : bows)
        if (b.id)
            ids.push_back(*b.id);
    OptionPickerField<qint64>::Items items;
    items.options = ids;
    // Names are looked up when asked for, so a label follows the repository; a bow that has since
    // gone gets an empty label.
    items.labelOf = [&profiles](const qint64 &id) {
        const std::optional<BowProfile> found = profiles.bowById(id);
        return found ? found->displayName() : QString();
    };
    items.value = bow->id;
    // selectBow rebuilds the page that holds this picker, so the call waits until the picker's
    // callback has returned. With the screen as context, it is dropped if the screen is destroyed
    // first.
    items.onChanged = [this](const std::optional<qint64> &id) {
        if (id)
            QTimer::singleShot(0, this, [this, chosen = *id] { selectBow(chosen); });
    };
    items.addLabel = QStringLiteral("Add a new bow...");
    items.onAdd = [this](std::function<void(const qint64 &)> added) {
        addBowFromPicker(this, _services, std::move(added));
    };
    items.owner = this;
    auto *picker = new OptionPickerField<qint64>(profiles::pickerOptions(QStringLiteral("Bow")), std::move(items));
    picker->setObjectName(QStringLiteral("bow-picker"));
    column->addWidget(picker);

    QFrame *chartCard = card();
    chartCard->setObjectName(QStringLiteral("chart-card"));
    // SightMarkChart paints nothing for fewer than two marks, so a hint takes its place: one text
    // for a single mark, another for an empty log.
    if (_entries.size() >= 2) {
        cardLayout(chartCard)->addWidget(new SightMarkChart(_entries, _analysis));
    } else {
        auto *row = new QHBoxLayout;
        row->addWidget(new BowIcon(28, &ColorScheme::primary), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        if (_entries.size() == 1) {
            texts->addWidget(bodyText(QStringLiteral("One more mark and the chart below will start tracking the trend -- "
                                                     "the analysis will flag anything that drifts from it.")));
        } else {
            texts->addWidget(heading(QStringLiteral("Log the mark you actually confirm on the range"), 1.05));
            texts->addWidget(smallMuted(QStringLiteral(
                "Not a calculated tape (that's the Sight tape tool) -- this is what you actually dialed in and shot "
                "well at each distance. Once you've logged a few, this tracks the curve and flags a mark that doesn't "
                "fit: a bad read, or your equipment drifting (peep, nock point, rest).")));
        }
        row->addLayout(texts, 1);
        cardLayout(chartCard)->addLayout(row);
    }
    column->addWidget(chartCard);

    // The whole section, header included, is left out when the analysis has nothing to say.
    if (!_analysis.notes().isEmpty()) {
        column->addWidget(new SectionHeader(QStringLiteral("Analysis")));
        QFrame *notes = card();
        notes->setObjectName(QStringLiteral("analysis-card"));
        for (const AnalysisNote &note : _analysis.notes()) {
            auto *row = new QHBoxLayout;
            row->addWidget(new StockIconBox(note.warning ? QStringLiteral("error_outline") : QStringLiteral("check"), 20,
                                            note.warning ? &ColorScheme::error : &ColorScheme::primary),
                           0, Qt::AlignTop);
            auto *text = bodyText(note.text);
            text->setObjectName(note.warning ? QStringLiteral("warning-note") : QStringLiteral("note"));
            row->addWidget(text, 1);
            cardLayout(notes)->addLayout(row);
        }
        column->addWidget(notes);
    }

    column->addWidget(new SectionHeader(QStringLiteral("History")));
    if (_entries.isEmpty()) {
        column->addWidget(new SectionNote(QStringLiteral("No marks logged for this bow yet.")));
    } else {
        QFrame *history = card(nullptr, 0, 0);
        history->setObjectName(QStringLiteral("history-card"));
        for (qsizetype i = 0; i < _entries.size(); ++i) {
            // A copy, because the handlers below capture the mark and may run when _entries no
            // longer holds the same list.
            const SightMarkEntry entry = _entries[i];
            // Dividers go only between rows: three marks get two.
            if (i > 0) {
                auto *divider = new QFrame;
                setStyleRole(divider, "divider");
                divider->setFixedHeight(1);
                cardLayout(history)->addWidget(divider);
            }
            auto *content = new QWidget;
            auto *row = new QHBoxLayout(content);
            row->setContentsMargins(12, 6, 6, 6);
            const bool flagged = _analysis.isFlagged(entry.id);
            if (flagged) {
                auto *icon = new StockIconBox(QStringLiteral("error_outline"), 22, &ColorScheme::error);
                icon->setObjectName(QStringLiteral("flag-icon"));
                row->addWidget(icon);
            }
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto *title = bodyText(distanceText(entry) + QStringLiteral(" · mark ") + QString::number(entry.markValue, 'f', 2));
            title->setObjectName(QStringLiteral("title"));
            texts->addWidget(title);
            QStringList sub{toolfmt::date(entry.loggedAt)};
            if (!entry.notes.isEmpty())
                sub << entry.notes;
            texts->addWidget(smallMuted(sub.join(QStringLiteral(" · "))));
            row->addLayout(texts, 1);
            auto *remove = iconButton(QStringLiteral("delete"), QStringLiteral("Delete this mark"));
            remove->setObjectName(QStringLiteral("delete-mark"));
            DestructiveControls::mark(remove);
            connect(remove, &QToolButton::clicked, this, [this, entry] { deleteWithUndo(entry); });
            row->addWidget(remove);
            // A tap opens the details, while a swipe does the same as the delete button; both
            // deletions go through deleteWithUndo, so either can be undone.
            auto *gesture = new GestureRow(content);
            gesture->setObjectName(QStringLiteral("mark-%1").arg(entry.id.value_or(0)));
            connect(gesture, &GestureRow::tapped, this, [this, entry] { showDetail(entry); });
            connect(gesture, &GestureRow::swiped, this, [this, entry] { deleteWithUndo(entry); });
            cardLayout(history)->addWidget(gesture);
        }
        column->addWidget(history);
    }

    QPushButton *fab = setFloatingButton(QStringLiteral("+  Log a mark"));
    // The old click handler is dropped before a new one is connected. If the same button comes
    // back from setFloatingButton on a later build, handlers would otherwise pile up, and after
    // three builds one click would open three sheets.
    fab->disconnect(this);
    connect(fab, &QPushButton::clicked, this, [this] { logMark(); });
}

// The bow is read again at the time of the click, so a bow deleted in the meantime gives null and
// no sheet. No done callback is passed, since the screen already watches the mark repository.
AdaptiveSheet *SightMarkLogScreen::logMark()
{
    const std::optional<BowProfile> bow = _services.get<ProfileRepository>().bowById(_selectedBowId);
    if (!bow || !bow->id)
        return nullptr;
    return showLogSightMarkSheet(this, _services, *bow);
}

void SightMarkLogScreen::deleteWithUndo(const SightMarkEntry &entry)
{
    deleteSightMarkWithUndo(this, _services.get<SightMarkRepository>(), entry);
}

AdaptiveSheet *SightMarkLogScreen::showDetail(const SightMarkEntry &entry)
{
    // The sheet's builder works on its own copies of the marks and their analysis, so a rebuild of
    // the page cannot change what it compares against. The error colour is likewise resolved from
    // this screen beforehand.
    const QList<SightMarkEntry> shown = _entries;
    const MarkCurveAnalysis analysis = _analysis;
    const QColor error = color(schemeOf(this).error);
    AdaptiveSheetOptions options;
    options.showDragHandle = true;
    return openAdaptiveSheet(
        [entry, shown, analysis, error](AdaptiveSheet &) {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("mark-detail"));
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(16, 8, 16, 24);
            column->addWidget(heading(distanceText(entry) + QStringLiteral(" -- mark ")
                                      + QString::number(entry.markValue, 'f', 2)));
            column->addWidget(smallMuted(toolfmt::dateTime(entry.loggedAt)));
            if (!entry.notes.isEmpty())
                column->addWidget(bodyText(entry.notes));
            // A mark without a residual gets no row. The value is coloured when it is more than
            // 1.8 times the rms away from the curve, in either direction: with an rms of 0.10, a
            // residual of -0.20 is coloured and 0.15 is not.
            if (const std::optional<double> r = analysis.residualFor(entry.id)) {
                column->addWidget(detailRow(QStringLiteral("vs. the fitted curve"), signedTwo(*r),
                                            std::abs(*r) > 1.8 * analysis.rms(), error));
            }
            const SightMarkEntry *previous = nullptr;
            // Finds the latest mark logged strictly before this one at exactly the same distance
            // and unit, so 20 yd is not compared with 20 m. With marks from the 1st, 5th and 9th,
            // the one from the 9th is compared with the 5th.
            for (const SightMarkEntry &other : shown) {
                if (other.id == entry.id || other.distance != entry.distance || other.unit != entry.unit
                    || !(other.loggedAt < entry.loggedAt))
                    continue;
                // The pointer refers into the builder's own list, which does not change during the
                // loop, so it stays valid for the row below.
                if (!previous || other.loggedAt > previous->loggedAt)
                    previous = &other;
            }
            if (!previous) {
                column->addWidget(smallMuted(QStringLiteral("No earlier mark logged at this distance to compare against.")));
            } else {
                // Positive when the setting has gone up since then: 4.50 after 4.25 gives "+0.25".
                // The limit here is twice the rms, wider than for the curve, so with an rms of
                // 0.10 this change is coloured.
                const double d = entry.markValue - previous->markValue;
                column->addWidget(detailRow(QStringLiteral("vs. previous mark here (") + toolfmt::date(previous->loggedAt)
                                                + QLatin1Char(')'),
                                            signedTwo(d), std::abs(d) > 2 * analysis.rms(), error));
            }
            return content;
        },
        this, [](const std::optional<QVariant> &) {}, options);
}
