/*
 * Builds a page that explains how one bow's tuning system is adjusted and which correction fits
 * the selected tear. _system() settles which system to show: the one the archer picked, else the
 * one matched from the bow. buildBody reads that and _tear, and lays out the header, tear fix,
 * steps, details, open points, sources and the brand's other systems, leaving out optional parts
 * that have no data. Tear and system chips only change _tear or _chosenId and queue a rebuild, so
 * those two members hold the page's whole changeable state.
 */
#include "features/tuning/ui/bow_tuning_guide_screen.h"

#include "features/tuning/ui/system_diagrams.h"
#include "features/tuning/ui/tuning_parts.h"
#include "platform/url_opener.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/expandable_section.h"
#include "widgets/flow_row.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/list_parts.h"
#include "widgets/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace listparts;

namespace {

QWidget *pill(const QString &icon, const QString &text)
{
    auto *box = new QFrame;
    // The style sheet selects the frame by this name, so the rounded background stays on the pill
    // itself and does not spread to frames inside it.
    box->setObjectName(QStringLiteral("pill"));
    const ColorScheme &s = schemeOf(box);
    box->setStyleSheet(QStringLiteral("QFrame#pill { background: %1; border-radius: 12px; } QLabel { color: %2; }")
                           .arg(color(s.secondaryContainer).name(), color(s.onSecondaryContainer).name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(6);
    row->addWidget(new StockIconBox(icon, 16, &ColorScheme::onSecondaryContainer));
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("pill-text"));
    row->addWidget(label);
    return box;
}

QPushButton *chip(const QString &text, bool checked)
{
    auto *button = new QPushButton(text);
    setButtonVariant(button, "chip");
    // Checkable lets the button show a selected state. A caller whose chips are plain commands has
    // to switch this off again.
    button->setCheckable(true);
    button->setChecked(checked);
    return button;
}

QWidget *flowOf(const QList<QWidget *> &items, const QString &name)
{
    auto *holder = new QWidget;
    holder->setObjectName(name);
    auto *flow = new FlowRow(holder, 8, 8);
    for (QWidget *item : items)
        flow->addWidget(item);
    return holder;
}

// An icon beside wrapping text.
QWidget *iconText(const QString &icon, const QString &text, QColor tint)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // Top alignment keeps the icon beside the first line when the text wraps, and the text's
    // stretch of 1 gives it the remaining width.
    row->addWidget(new StockIconBox(icon, 20, tint), 0, Qt::AlignTop);
    row->addWidget(bodyText(text), 1);
    return box;
}

} // namespace

BowTuningGuideScreen::BowTuningGuideScreen(ServiceRegistry &services, BowProfile bow, TearDir initialTear,
                                           QWidget *parent)
    : ToolPage(barOptions(QStringLiteral("Your bow's tuning system"), QStringLiteral("tune"), BarHelp::none), parent), _services(services), _bow(std::move(bow)), _tear(initialTear)
{
    setObjectName(QStringLiteral("BowTuningGuideScreen"));
    // Runs last because buildBody reads _bow and _tear. It also has to be called here and not left
    // to the base constructor, where the override of buildBody is not yet reachable.
    rebuild();
}

std::optional<BowTuningSystem> BowTuningGuideScreen::_system() const
{
    // An id that byId does not find falls through to the match for the bow, as does having chosen
    // nothing, so a stale choice never leaves the page empty by itself.
    if (const std::optional<BowTuningSystem> chosen = BowTuningSystem::byId(_chosenId))
        return chosen;
    return systemFor(_bow);
}

void BowTuningGuideScreen::setTear(TearDir tear)
{
    // Stored before the rebuild is queued, because buildBody takes the checked chip, the diagram
    // and the correction text from this one value.
    _tear = tear;
    queueRebuild();
}

void BowTuningGuideScreen::chooseSystem(const QString &id)
{
    // The choice lives only in this screen object. The bow profile is not changed, so a new screen
    // starts again from the match for the bow.
    _chosenId = id;
    queueRebuild();
}

QString BowTuningGuideScreen::correction(const BowTuningSystem &system, TearDir tear)
{
    switch (tear) {
    case TearDir::nockLeft: return system.horizontal.nockLeft;
    case TearDir::nockRight: return system.horizontal.nockRight;
    case TearDir::nockHigh:
        // Vertical advice is optional, unlike horizontal. Without it the archer gets a general
        // nock point or rest fix that names the system, so both cases yield a usable sentence.
        return system.vertical ? system.vertical->nockHigh
                               : QStringLiteral("Nock HIGH: lower the nock point or raise the rest a hair, then re-shoot. ")
                                     + system.name + QStringLiteral(" has no built-in vertical adjustment.");
    case TearDir::nockLow:
        return system.vertical ? system.vertical->nockLow
                               : QStringLiteral("Nock LOW: raise the nock point or lower the rest a hair, then re-shoot. ")
                                     + system.name + QStringLiteral(" has no built-in vertical adjustment.");
    }
    // Reached only by a value outside the four listed directions. With no default case, compilers
    // can warn when a new TearDir is not handled above.
    return {};
}

QString BowTuningGuideScreen::shortFact(const QString &text)
{
    if (text.size() <= 60)
        return text;
    // 57 characters plus three dots make 60. A text of 60 is returned whole, while one of 61 is
    // cut; if its 57th character is a space, that goes too and the result has 59.
    QString cut = text.left(57);
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut + QStringLiteral("...");
}

void BowTuningGuideScreen::openSource(const TuningSource &source)
{
    const QUrl url(source.url, QUrl::StrictMode);
    // Stays false on every path that does not open the link: a blank or malformed address, one
    // without a scheme, no UrlOpener registered, a refusal by the opener or an exception. All of
    // them end in the same message.
    bool opened = false;
    // The scheme is tested separately because QUrl accepts a relative address such as "guide/page"
    // as valid, though it names nothing an outside program could open.
    if (!source.url.trimmed().isEmpty() && url.isValid() && !url.scheme().isEmpty()) {
        if (UrlOpener *opener = _services.find<UrlOpener>()) {
            try {
                opened = opener->open(url);
            } catch (const std::exception &) {
                opened = false;
            }
        }
    }
    if (!opened)
        showMessageBar(this, QStringLiteral("Couldn't open that link. You can find it by searching for \"")
                                 + source.title + QStringLiteral("\"."));
}

void BowTuningGuideScreen::buildBody(QVBoxLayout *column)
{
    const ColorScheme &s = schemeOf(this);
    const std::optional<BowTuningSystem> found = _system();
    // Everything below needs a system, so a bow without a match gets only this notice. There are
    // no tear chips or system chips in that case.
    if (!found) {
        EmptyStateOptions empty;
        empty.icon = stockIcon(QStringLiteral("build"));
        empty.title = QStringLiteral("No maker guide for ") + _bow.displayName();
        empty.message = QStringLiteral("This bow's maker isn't in the tuning library yet, so the tuning steps use general "
                                       "advice: rest and nock point first, then cam timing and shims in a shop.");
        auto *state = new EmptyState(empty);
        state->setObjectName(QStringLiteral("empty-state"));
        column->addWidget(state);
        return;
    }
    // Refers into the local optional, so it ends with this method. Handlers that run later must
    // capture copies of what they need from it.
    const BowTuningSystem &system = *found;

    QFrame *header = card(nullptr, 16, 6);
    header->setObjectName(QStringLiteral("guide-header"));
    cardLayout(header)->addWidget(smallMuted(system.brand + QStringLiteral(" · ") + _bow.displayName()));
    QLabel *name = heading(system.name, 1.4);
    name->setObjectName(QStringLiteral("system-name"));
    cardLayout(header)->addWidget(name);
    cardLayout(header)->addWidget(smallMuted(QStringLiteral("Since ") + system.models));
    if (!system.summary.isEmpty())
        cardLayout(header)->addWidget(bodyText(system.summary));
    // The confidence and press pills are always present. The tool pill is added only when the
    // system names a tool.
    QList<QWidget *> pills{
        pill(system.confidence == TuningConfidence::official ? QStringLiteral("check") : QStringLiteral("info"),
             tuningConfidenceLabel(system.confidence)),
        system.needsPress ? pill(QStringLiteral("build_circle"), QStringLiteral("Needs a bow press"))
                          : pill(QStringLiteral("touch_app"), QStringLiteral("No press for this adjustment"))};
    if (!system.tool.isEmpty())
        pills << pill(QStringLiteral("build"), system.tool);
    cardLayout(header)->addWidget(flowOf(pills, QStringLiteral("pills")));
    column->addWidget(header);

    column->addWidget(new SectionHeader(QStringLiteral("Fix a tear")));
    QList<QWidget *> chips;
    for (const TearDir dir : {TearDir::nockLeft, TearDir::nockRight, TearDir::nockHigh, TearDir::nockLow}) {
        // Only the chip for _tear starts checked. A click toggles the button on its own, even one
        // already selected, and the rebuild sets the checks from _tear again.
        QPushButton *button = chip(tearDirText(dir), dir == _tear);
        button->setObjectName(QStringLiteral("tear-chip"));
        connect(button, &QPushButton::clicked, this, [this, dir] { setTear(dir); });
        chips << button;
    }
    column->addWidget(flowOf(chips, QStringLiteral("tear-chips")));
    QFrame *fix = card(nullptr, 14, 8);
    fix->setObjectName(QStringLiteral("fix-card"));
    cardLayout(fix)->addWidget(new SystemDiagramView(system.diagram, _tear, 168));
    QLabel *text = heading(correction(system, _tear), 1.1);
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("correction"));
    // The heading is used for its size alone. The font is changed on a copy, so it has to be set
    // back on the label for the weight to take effect.
    QFont font = text->font();
    font.setBold(false);
    text->setFont(font);
    cardLayout(fix)->addWidget(text);
    if (system.range)
        cardLayout(fix)->addWidget(smallMuted(QStringLiteral("Range: ") + *system.range));
    column->addWidget(fix);

    if (!system.steps.isEmpty()) {
        column->addWidget(new SectionHeader(QStringLiteral("Step by step")));
        QFrame *steps = card(nullptr, 14, 8);
        steps->setObjectName(QStringLiteral("steps"));
        for (qsizetype i = 0; i < system.steps.size(); ++i) {
            auto *row = new QHBoxLayout;
            auto *number = new QLabel(QString::number(i + 1));
            number->setAlignment(Qt::AlignCenter);
            // A 24 pixel square with a 12 pixel corner radius draws as a circle behind the step
            // number.
            number->setFixedSize(24, 24);
            number->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 12px; font-weight: bold;")
                                      .arg(color(s.primary).name(), color(s.onPrimary).name()));
            row->addWidget(number, 0, Qt::AlignTop);
            row->addWidget(bodyText(system.steps[i]), 1);
            cardLayout(steps)->addLayout(row);
        }
        column->addWidget(steps);
    }

    // Must list the same conditions as the blocks below. A detail added there but not here would
    // stay hidden whenever it is the only one, and the check keeps the header from standing over
    // nothing.
    const bool details = system.centreShotIn || system.centreShotNote || system.camTiming || system.limbBolts
                         || !system.cautions.isEmpty();
    if (details) {
        column->addWidget(new SectionHeader(QStringLiteral("Details")));
        if (system.centreShotIn || system.centreShotNote) {
            std::vector<QWidget *> children;
            if (system.centreShotIn) {
                children.push_back(new CenterShotDiagram(*system.centreShotIn, 110));
                if (system.centreShotNote)
                    children.push_back(smallMuted(*system.centreShotNote));
            } else {
                // The outer condition guarantees the note here, since there is no measurement. It
                // then becomes the main text, whereas next to a diagram it is only a small
                // caption.
                children.push_back(bodyText(*system.centreShotNote));
            }
            auto *section = new CollapsibleSection(QStringLiteral("Centre shot"),
                                                   QStringLiteral("Where the arrow sits relative to the riser"), children);
            section->setObjectName(QStringLiteral("centre-shot"));
            column->addWidget(section);
        }
        if (system.camTiming) {
            // The fact is passed twice: shortened as the line under the title, and in full inside
            // the section, so nothing is lost by the cut.
            auto *section = new CollapsibleSection(QStringLiteral("Cam timing"), shortFact(*system.camTiming),
                                                   {iconText(QStringLiteral("timer"), *system.camTiming, color(s.primary))});
            section->setObjectName(QStringLiteral("cam-timing"));
            column->addWidget(section);
        }
        if (system.limbBolts) {
            auto *section = new CollapsibleSection(
                QStringLiteral("Limb bolts and draw weight"), shortFact(*system.limbBolts),
                {iconText(QStringLiteral("fitness_center"), *system.limbBolts, color(s.primary))});
            section->setObjectName(QStringLiteral("limb-bolts"));
            column->addWidget(section);
        }
        if (!system.cautions.isEmpty()) {
            std::vector<QWidget *> children;
            for (const QString &caution : system.cautions) {
                auto *box = new tuningparts::Callout(color(s.errorContainer), color(s.onErrorContainer),
                                                     QStringLiteral("error"));
                box->addText(caution);
                children.push_back(box);
            }
            const qsizetype n = system.cautions.size();
            auto *section = new CollapsibleSection(
                QStringLiteral("Watch out"),
                QString::number(n) + QStringLiteral(" thing") + (n == 1 ? QString() : QStringLiteral("s"))
                    + QStringLiteral(" to be careful of"),
                children);
            section->setObjectName(QStringLiteral("cautions"));
            column->addWidget(section);
        }
    }

    if (!system.unconfirmed.isEmpty()) {
        column->addWidget(new SectionHeader(QStringLiteral("Not confirmed")));
        for (const QString &point : system.unconfirmed) {
            auto *box = new tuningparts::Callout(color(s.surfaceContainerHighest), color(s.onSurfaceVariant),
                                                 QStringLiteral("help"));
            box->setObjectName(QStringLiteral("unconfirmed"));
            box->addText(point);
            column->addWidget(box);
        }
    }

    if (!system.sources.isEmpty()) {
        std::vector<QWidget *> rows;
        for (const TuningSource &source : system.sources) {
            // The source is captured by value because the tap comes long after system, and the
            // loop's reference into it, are gone.
            auto *row = new tuningparts::TapCard([this, source] { openSource(source); });
            row->setObjectName(QStringLiteral("source"));
            // In Qt an invalid QVariant removes a dynamic property, so the row carries no "role"
            // for property-based styling to match.
            row->setProperty("role", QVariant());
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(4, 4, 4, 4);
            line->addWidget(new StockIconBox(source.fromMaker ? QStringLiteral("check") : QStringLiteral("leaderboard"),
                                             18, source.fromMaker ? &ColorScheme::primary : &ColorScheme::onSurfaceVariant));
            auto *texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(bodyText(source.title));
            texts->addWidget(smallMuted(source.fromMaker ? QStringLiteral("From the maker")
                                                         : QStringLiteral("Shop or media source")));
            line->addLayout(texts, 1);
            line->addWidget(new StockIconBox(QStringLiteral("open_in_new"), 18, &ColorScheme::onSurfaceVariant));
            rows.push_back(row);
        }
        auto *section = new CollapsibleSection(QStringLiteral("Sources"),
                                               QStringLiteral("Check it against the maker's own document"), rows);
        section->setObjectName(QStringLiteral("sources"));
        column->addWidget(section);
    }

    // The list is worked out from the system now shown, so it follows the archer's choice, and
    // dropping that system by id avoids offering what is already on screen.
    QList<BowTuningSystem> others = BowTuningSystem::ofBrand(system.brand);
    others.removeIf([&system](const BowTuningSystem &other) { return other.id == system.id; });
    if (!others.isEmpty()) {
        column->addWidget(new SectionHeader(QStringLiteral("Not the system on your bow?")));
        column->addWidget(smallMuted(system.brand + QStringLiteral(
                                                        " has changed tuning systems over the years, and the match is "
                                                        "worked out from the model name and year. Pick the one your "
                                                        "bow really has.")));
        QList<QWidget *> chips2;
        for (const BowTuningSystem &other : others) {
            QPushButton *button = chip(other.name, false);
            // These chips are commands, not a selection: a click switches the page to another
            // system, so a checked state would mean nothing.
            button->setCheckable(false);
            button->setObjectName(QStringLiteral("system-chip"));
            // Copies the id, because others is destroyed when this method returns and the click
            // comes later.
            connect(button, &QPushButton::clicked, this, [this, id = other.id] { chooseSystem(id); });
            chips2 << button;
        }
        column->addWidget(flowOf(chips2, QStringLiteral("system-chips")));
    }
}
