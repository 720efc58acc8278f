/*
 * Turns a choice of sheet, round and options into a PDF and sends it to the print or the share
 * service. Each setter changes its field and then calls rebuild(), which clears the option area
 * and makes it again from the fields, so the fields are the state and the controls only mirror
 * them. A run copies the choices into a request, shows itself as busy and does the work on a later
 * turn of the event loop. When it ends, well or not, it clears the busy flag and rebuilds once
 * more.
 */
#include "features/tools/ui/printing/printable_sheets_screen.h"

#include "features/scoring/results/pdf/printable_sheets.h"
#include "features/tools/ui/common/tool_page.h"
#include "features/tools/ui/tool_parts.h"
#include "help/ui/controls/help_controls.h"
#include "platform/ui/desktop_print_service.h"
#include "platform/ui/desktop_share_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/option_picker.h"
#include "widgets/run_state.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The kind decides which parts of the request count: a target face uses the ring-number choice and
// ignores the scoring system and target count, a scorecard does the reverse.
QByteArray buildSheetPdf(const SheetRequest &r)
{
    const RoundFormat &format = RoundFormat::byId(r.formatId);
    if (r.kind == SheetKind::target)
        return buildTargetSheetPdf(format, r.page, r.ringNumbers);
    // For "3d" no round is passed, which leaves the scoring system and the target count to
    // describe the card.
    return buildBlankScorecardPdf(format.id() == QStringLiteral("3d") ? nullptr : &format, r.page,
                                  ScoringSystem::byId(r.systemId), r.targets);
}

PrintableSheetsScreen::PrintableSheetsScreen(RegionSource region, SheetPdfBuilder builder, QWidget *parent)
    : QWidget(parent), _region(std::move(region)), _builder(std::move(builder)), _format(RoundFormat::byId(u"wa18"))
{
    BrandAppBar::Options bar =
        ToolPage::barOptions(QStringLiteral("Printable targets"), QStringLiteral("print_outlined"), ToolPage::BarHelp::helpAndTutorial);
    const tool_parts::PageFrame page = tool_parts::makePage(this, bar);
    page.column->addWidget(new TutorialCard(QStringLiteral("Printable targets")));
    // The changing controls live in a widget of their own, so rebuild() can clear them without
    // touching the buttons and the error line below.
    auto *content = new QWidget;
    _content = new QVBoxLayout(content);
    _content->setContentsMargins(0, 0, 0, 0);
    _content->setSpacing(10);
    page.column->addWidget(content);
    // Print and Share PDF are made once: each stays itself while its sheet is made, and
    // keeps the keys.
    auto *buttons = new QHBoxLayout;
    _print = new QPushButton(stockIcon(QStringLiteral("print"), &ColorScheme::onPrimary), QStringLiteral("Print"));
    _print->setObjectName(QStringLiteral("print"));
    _print->setDefault(true);
    // The run state belongs to the button; rebuild() finds it again with RunState::of to start or
    // stop its ring.
    connect(new RunState(_print, nullptr, RunState::Ring::onPrimary), &RunState::run, this, [this] { run(false); });
    _share = new QPushButton(stockIcon(QStringLiteral("share")), QStringLiteral("Share PDF"));
    _share->setObjectName(QStringLiteral("sharePdf"));
    _share->setProperty("variant", QStringLiteral("outlined"));
    connect(new RunState(_share), &RunState::run, this, [this] { run(true); });
    buttons->addWidget(_print, 1);
    buttons->addWidget(_share, 1);
    page.column->addLayout(buttons);
    _errorLabel = tool_parts::errorText(QString());
    _errorLabel->setObjectName(QStringLiteral("error"));
    page.column->addWidget(_errorLabel);
    page.column->addWidget(new SectionNote(
        QStringLiteral("Letter or A4 follows your region. Faces too big for a page are shrunk to fit: the note above "
                       "says how close to stand so the smaller face looks the same size.")));
    page.column->addStretch(1);
    // Has to come last: rebuild() uses the content layout, both buttons with their run states, and
    // the error label.
    rebuild();
}

// Asks the region source on every call, so the paper follows a region that changes while the page
// is open. Without a source the choice is left to pageFor with no region.
PageFormat PrintableSheetsScreen::page() const
{
    return printable_sheets::pageFor(_region ? _region() : std::nullopt);
}

// Names the print job and the shared document; the file name is made separately in run().
QString PrintableSheetsScreen::documentName() const
{
    return printable_sheets::sheetName(_sheet, _format);
}

QString PrintableSheetsScreen::sizeNote() const
{
    return printable_sheets::sizeNote(_format, page());
}

// The target list has no "3d" entry, so going from a 3D scorecard to a target face falls back to
// "wa18"; otherwise the picker would show a value outside its options. Going back to the scorecard
// keeps "wa18". Other rounds stay as chosen.
void PrintableSheetsScreen::setSheet(SheetKind sheet)
{
    _sheet = sheet;
    if (sheet == SheetKind::target && _format.id() == QStringLiteral("3d"))
        _format = RoundFormat::byId(u"wa18");
    rebuild();
}

void PrintableSheetsScreen::setFormat(const RoundFormat &format)
{
    _format = format;
    rebuild();
}

// The id is copied into the field before the rebuild, which replaces the very picker that called
// here. Nothing from the old controls may be used after rebuild().
void PrintableSheetsScreen::setSystem(const QString &systemId)
{
    _system = systemId;
    rebuild();
}

void PrintableSheetsScreen::setRingNumbers(bool on)
{
    _ringNumbers = on;
    rebuild();
}

// A step past either end stops at the limit: one more at maxTargets stays at maxTargets.
void PrintableSheetsScreen::stepTargets(int delta)
{
    _targets = std::clamp(_targets + delta, printable_sheets::minTargets, printable_sheets::maxTargets);
    rebuild();
}

void PrintableSheetsScreen::run(bool share)
{
    // One run at a time; a second press of either button is dropped until the first has ended.
    if (_busy)
        return;
    _busy = true;
    _sharing = share;
    _error.reset();
    // The flags are set first, so this rebuild shows the ring on the right button and takes away
    // an old error.
    rebuild();
    // The choices are fixed now, together with both names below, so a control changed before the
    // timer fires can't mix two sheets in one document.
    const SheetRequest request{_sheet, _format.id(), page(), _ringNumbers, _system, _targets};
    const QString name = documentName();
    const QString fileName = printable_sheets::sheetFileName(_sheet, _format);
    QPointer<PrintableSheetsScreen> self(this);
    // A zero timer lets this function return before the PDF is made, which gives the busy look a
    // chance to appear; the building itself still runs on the interface thread.
    QTimer::singleShot(0, this, [self, request, name, fileName, share] {
        if (!self)
            return;
        try {
            const QByteArray pdf = self->_builder(request);
            // The page is checked again after each call out, because the builder or a service may
            // let events run in which the page is destroyed.
            if (!self)
                return;
            if (share)
                appShareSheet().shareFile(self, SharedFile{pdf, fileName, QStringLiteral("application/pdf"), name});
            else
                appPrintService().print(self, pdf, name);
        } catch (const std::exception &) {
            // Only the field is set here; the rebuild at the end puts the text on the page.
            if (self)
                self->_error = printable_sheets::failure;
        }
        if (!self)
            return;
        // Reached after success and after a caught failure alike. If the flag stayed set, run()
        // would refuse every later press.
        self->_busy = false;
        self->rebuild();
    });
}

// Creates the option controls from scratch and refreshes the lasting buttons and error line. It
// may be called at any time after the constructor has made those, also during a run.
void PrintableSheetsScreen::rebuild()
{
    tool_parts::clear(_content);
    const bool target = _sheet == SheetKind::target;

    auto *segments = new QWidget;
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    const std::pair<SheetKind, std::pair<QString, QString>> kinds[] = {
        {SheetKind::target, {QStringLiteral("Target face"), QStringLiteral("track_changes")}},
        {SheetKind::scorecard, {QStringLiteral("Blank scorecard"), QStringLiteral("grid_on")}}};
    for (const auto &[kind, text] : kinds) {
        auto *b = new QPushButton(stockIcon(text.second), text.first, segments);
        b->setObjectName(kind == SheetKind::target ? QStringLiteral("targetFace") : QStringLiteral("blankScorecard"));
        b->setProperty("variant", QStringLiteral("segment"));
        b->setCheckable(true);
        b->setChecked(kind == _sheet);
        // A lambda can't capture a structured binding before C++20, so the kind is copied to a
        // plain variable.
        const SheetKind k = kind;
        connect(b, &QPushButton::clicked, this, [this, k] { setSheet(k); });
        segmentRow->addWidget(b, 1);
    }
    _content->addWidget(segments);

    std::vector<QString> ids;
    const QList<RoundFormat> formats = target ? RoundFormat::faces() : RoundFormat::all();
    // "3d" is left out for a target face even if faces() should list it; setSheet() holds the
    // current round to the same rule.
    for (const RoundFormat &f : formats)
        if (!(target && f.id() == QStringLiteral("3d")))
            ids.push_back(f.id());
    OptionPickerFieldBase::Options formatOptions;
    formatOptions.label = target ? QStringLiteral("Target") : QStringLiteral("Round");
    formatOptions.helpTerm = QStringLiteral("printable target");
    OptionPickerField<QString>::Items items;
    items.options = ids;
    items.labelOf = [](const QString &id) { return printable_sheets::formatChoice(RoundFormat::byId(id)); };
    items.value = _format.id();
    // An empty choice is ignored, so there is always a current round.
    items.onChanged = [this](const std::optional<QString> &id) {
        if (id)
            setFormat(RoundFormat::byId(*id));
    };
    auto *picker = new OptionPickerField<QString>(formatOptions, items);
    picker->setObjectName(QStringLiteral("format"));
    _content->addWidget(picker);

    // What follows depends on the sheet: a target face gets the ring choice and the size note, a
    // 3D scorecard the scoring system and target count, and other scorecards nothing more.
    if (target) {
        auto *rings = new QCheckBox;
        rings->setObjectName(QStringLiteral("ringNumbers"));
        // Set before the signal is connected. The other way round, ticking the box here would call
        // setRingNumbers(), which rebuilds, which ticks the next box, without end.
        rings->setChecked(_ringNumbers);
        connect(rings, &QCheckBox::toggled, this, &PrintableSheetsScreen::setRingNumbers);
        auto *row = new QHBoxLayout;
        row->addWidget(new HelpLabel(QStringLiteral("Show ring numbers"), QStringLiteral("ring numbers")), 1);
        row->addWidget(rings);
        _content->addLayout(row);
        QFrame *card = tool_parts::card();
        QLabel *note = tool_parts::text(sizeNote());
        note->setObjectName(QStringLiteral("sizeNote"));
        card->layout()->addWidget(note);
        _content->addWidget(card);
    } else if (_format.id() == QStringLiteral("3d")) {
        std::vector<QString> systems;
        for (const ScoringSystem &s : ScoringSystem::all())
            systems.push_back(s.id());
        OptionPickerFieldBase::Options scoringOptions;
        scoringOptions.label = QStringLiteral("Scoring");
        scoringOptions.helpTerm = QStringLiteral("scoring system");
        OptionPickerField<QString>::Items scoring;
        scoring.options = systems;
        scoring.labelOf = [](const QString &id) { return ScoringSystem::byId(id).name(); };
        scoring.value = _system;
        scoring.onChanged = [this](const std::optional<QString> &id) {
            if (id)
                setSystem(*id);
        };
        auto *system = new OptionPickerField<QString>(scoringOptions, scoring);
        system->setObjectName(QStringLiteral("scoring"));
        _content->addWidget(system);

        auto *row = new QHBoxLayout;
        row->addWidget(tool_parts::text(QStringLiteral("Targets")), 1);
        auto *minus = new QPushButton(QStringLiteral("−"));
        minus->setObjectName(QStringLiteral("fewerTargets"));
        minus->setAccessibleName(QStringLiteral("Fewer targets"));
        // Off at the lower limit, as plus is at the upper one; stepTargets() clamps as well, so
        // the limits hold for other callers too.
        minus->setEnabled(_targets > printable_sheets::minTargets);
        connect(minus, &QPushButton::clicked, this, [this] { stepTargets(-1); });
        QLabel *count = tool_parts::text(QString::number(_targets));
        count->setObjectName(QStringLiteral("targetCount"));
        count->setAlignment(Qt::AlignCenter);
        // A fixed least width keeps the two buttons still when the count goes from 9 to 10.
        count->setMinimumWidth(32);
        auto *plus = new QPushButton(QStringLiteral("+"));
        plus->setObjectName(QStringLiteral("moreTargets"));
        plus->setAccessibleName(QStringLiteral("More targets"));
        plus->setEnabled(_targets < printable_sheets::maxTargets);
        connect(plus, &QPushButton::clicked, this, [this] { stepTargets(1); });
        row->addWidget(minus);
        row->addWidget(count);
        row->addWidget(plus);
        _content->addLayout(row);
    }

    // At most one ring turns: a share run has busy and sharing both true, so only Share PDF shows
    // it. When idle both are off, whatever `_sharing` still holds from the last run.
    RunState::of(_print)->setRunning(_busy && !_sharing);
    RunState::of(_share)->setRunning(_busy && _sharing);
    _errorLabel->setText(_error.value_or(QString()));
    _errorLabel->setVisible(_error.has_value());
}
