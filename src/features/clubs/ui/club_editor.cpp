/*
 * Builds the form for one club or shop, checks it and stores it. The fields start from the draft
 * and write each change back into it, and refresh() then derives notes, error marks, chip
 * visibility and the busy button from the draft plus the tried and saving flags. save() either
 * turns the error display on or hands the finished entry to the repository and waits for its
 * future. Because the sheet can go away during that wait, the completion handler reaches editor,
 * sheet and opener through guarded pointers.
 */
#include "features/clubs/ui/club_editor.h"

#include "cloud/future_chain.h"
#include "features/profiles/ui/profile_widgets.h"
#include "sensors/location_lookup.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/flow_row.h"
#include "widgets/form_check.h"
#include "widgets/form_controls.h"
#include "widgets/frame_pacer.h"
#include "widgets/location_field.h"
#include "widgets/message_bar.h"
#include "widgets/multi_line_field.h"
#include "widgets/run_state.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace profiles;

namespace {

// Wrapped line at 90% of the label's font size. The text may be left empty for labels that
// refresh() fills in later.
QLabel *note(const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    return label;
}

// Adds a caption and its edit to the column. The text is set before the caller connects any
// signal, so a starting value never comes back as a change to the draft.
QLineEdit *lineField(QVBoxLayout *column, const QString &label, const QString &text)
{
    auto *caption = new QLabel(label);
    setStyleRole(caption, "muted");
    auto *edit = new QLineEdit(text);
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    column->addWidget(caption);
    column->addWidget(edit);
    return edit;
}

// Draws `label` as an error line, a still-to-fill line (secondary colour) or a muted note.
void tone(QLabel *label, const char *role)
{
    setStyleRole(label, role);
}

} // namespace

// The draft is copied from the existing entry, or starts as a new one when there is none. Its
// isNew flag then decides which labels, notes and requirements the form gets.
ClubEditor::ClubEditor(ServiceRegistry &services, AdaptiveSheet &sheet, std::optional<ArcheryClub> existing,
                       QPointer<QWidget> opener, QWidget *parent)
    : QWidget(parent),
      _services(services),
      _sheet(sheet),
      _existing(std::move(existing)),
      _opener(std::move(opener)),
      _draft(clubs::ClubDraft::from(_existing))
{
    setObjectName(QStringLiteral("ClubEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(8);
    column->addWidget(titleLabel(_draft.isNew ? QStringLiteral("Add a club or pro shop") : QStringLiteral("Edit"), 1.35));
    column->addWidget(segmentRow({QStringLiteral("Club / range"), QStringLiteral("Pro shop")},
                                 _draft.kind == ClubKind::shop ? 1 : 0,
                                 [this](int index) { setKind(index == 1 ? ClubKind::shop : ClubKind::club); },
                                 &_kindGroup));

    _name = lineField(column, QStringLiteral("Name"), _draft.name);
    connect(_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        _draft.name = text;
        refresh();
    });
    // Words start with capitals as they are typed.
    connect(_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A letter is raised at position 0 or after a space, so "oak hill" becomes "Oak Hill",
        // while capitals typed elsewhere stay. Each character is replaced by one character, so the
        // length does not change.
        QString capped = text;
        for (qsizetype i = 0; i < capped.size(); ++i)
            if (capped.at(i).isLetter() && (i == 0 || capped.at(i - 1).isSpace()))
                capped[i] = capped.at(i).toUpper();
        if (capped == text)
            return;
        // setText moves the cursor to the end, which would disrupt typing in the middle of a name,
        // so the position is saved and put back. It does not emit textEdited, so this handler is
        // not entered again.
        const int cursor = _name->cursorPosition();
        _name->setText(capped);
        _name->setCursorPosition(cursor);
    });
    _nameError = note(QStringLiteral("Give it a name."));
    tone(_nameError, "alertText");
    column->addWidget(_nameError);

    LocationField::Options location;
    location.label = QStringLiteral("Location");
    location.text = _draft.location;
    // A picked place and typed text both end up in the same draft field, and each is followed by a
    // refresh so that the address note matches.
    location.onPicked = [this](const QString &place) {
        _draft.location = place;
        refresh();
    };
    _location = new LocationField(location, nullptr, services.find<LocationLookup>());
    connect(_location->editor(), &QLineEdit::textChanged, this, [this](const QString &text) {
        _draft.location = text;
        refresh();
    });
    column->addWidget(_location);
    // The address note exists for new entries only. refresh() takes a null pointer to mean that
    // the address is not checked, so an edited entry is never marked for it.
    if (_draft.isNew) {
        _addressNote = note();
        column->addWidget(_addressNote);
    }

    _chips = new QWidget;
    auto *flow = new FlowRow(_chips, 6, 6);
    for (const QString &type : clubs::offeredRangeTypes()) {
        auto *chip = variantButton(type, "chip");
        // The object name is the key by which rangeChip() finds the chip again.
        chip->setObjectName(type);
        chip->setCheckable(true);
        // Checked before the signal is connected, so a range type the draft already holds does not
        // trigger toggleRange while the form is being built.
        chip->setChecked(_draft.rangeTypes.contains(type));
        connect(chip, &QPushButton::toggled, this, [this, type] {
            _draft.toggleRange(type);
            refresh();
        });
        flow->addWidget(chip);
    }
    column->addWidget(_chips);

    _website = lineField(column, _draft.isNew ? QStringLiteral("Website") : QStringLiteral("Website (optional)"),
                         _draft.website);
    _website->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    connect(_website, &QLineEdit::textChanged, this, [this](const QString &text) {
        _draft.website = text;
        refresh();
    });
    _phone = lineField(column, _draft.isNew ? QStringLiteral("Phone") : QStringLiteral("Phone (optional)"), _draft.phone);
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(_phone, &QLineEdit::textChanged, this, [this](const QString &text) {
        _draft.phone = text;
        refresh();
    });
    // As with the address note, a null contact note switches the website-or-phone marking off for
    // existing entries.
    if (_draft.isNew) {
        _contactNote = note(
            QStringLiteral("A website or phone number is required so a new listing can be checked automatically."));
        column->addWidget(_contactNote);
    }
    _email = lineField(column, QStringLiteral("Email (optional)"), _draft.email);
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Email and notes are just stored. Unlike the other fields they trigger no refresh.
    connect(_email, &QLineEdit::textChanged, this, [this](const QString &text) { _draft.email = text; });
    auto *notesCaption = new QLabel(QStringLiteral("Notes (optional)"));
    setStyleRole(notesCaption, "muted");
    column->addWidget(notesCaption);
    _notes = new MultiLineField(_draft.notes);
    _notes->setTabChangesFocus(true);
    _notes->setAccessibleName(QStringLiteral("Notes (optional)"));
    // Room for three lines of text plus 16 pixels.
    _notes->setFixedHeight(_notes->fontMetrics().lineSpacing() * 3 + 16);
    connect(_notes, &QPlainTextEdit::textChanged, this, [this] { _draft.notes = _notes->toPlainText(); });
    column->addWidget(_notes);

    _stillNeeded = note();
    tone(_stillNeeded, "alertText");
    column->addWidget(_stillNeeded);
    _save = filledButton(_draft.isNew ? QStringLiteral("Add to the directory") : QStringLiteral("Save"));
    _save->setObjectName(QStringLiteral("saveClub"));
    // Has to exist before the first refresh(), which looks it up through the button to set the
    // running state.
    connect(new RunState(_save, FrameTime::of(_services).timers, RunState::Ring::onPrimary), &RunState::run, this,
            &ClubEditor::save);
    column->addWidget(_save);
    if (_draft.isNew) {
        auto *review = note(QStringLiteral("New listings are reviewed (usually automatically, within minutes) before "
                                           "they show up for anyone else -- you'll see it in the directory right away "
                                           "either way."));
        tone(review, "muted");
        column->addWidget(review);
    }
    column->addStretch();
    // Must come last: refresh() uses the name error, the chips, the still-needed line and the save
    // button without null checks.
    refresh();
}

// Asks isHidden rather than isVisible, so the answer depends on what refresh() set and is right
// even before the sheet itself is on screen.
QString ClubEditor::stillNeeded() const
{
    return _stillNeeded->isHidden() ? QString() : _stillNeeded->text();
}

// Gives null while the kind is shop, since refresh() hides the chips then, and also for a type
// that has no chip.
QPushButton *ClubEditor::rangeChip(const QString &type) const
{
    if (_chips->isHidden())
        return nullptr;
    return _chips->findChild<QPushButton *>(type);
}

// Serves both the segment buttons and calls from code. In the second case the checked button still
// shows the old kind and is moved to match; after a click it already agrees. The chosen range
// types stay in the draft when the chips disappear, so switching to shop and back keeps them.
void ClubEditor::setKind(ClubKind kind)
{
    _draft.kind = kind;
    if (_kindGroup && _kindGroup->checkedId() != (kind == ClubKind::shop ? 1 : 0))
        _kindGroup->button(kind == ClubKind::shop ? 1 : 0)->setChecked(true);
    refresh();
}

// Recomputes the whole display from the current state, so it can be called after any change and
// any number of times. Name errors and invalid marks wait for the first incomplete Save; after
// that _tried stays set and they follow the typing, vanishing as soon as a value is filled in.
void ClubEditor::refresh()
{
    _nameError->setVisible(_tried && _draft.nameMissing());
    if (_addressNote) {
        if (_draft.addressMissing()) {
            _addressNote->setText(QStringLiteral("Include a street number and name (e.g. 123 Main St) -- just a city "
                                                 "can't be checked automatically."));
            // The hint is shown from the start in the "errorText" role and moves to "alertText"
            // once a Save has found the form incomplete.
            tone(_addressNote, _tried ? "alertText" : "errorText");
        } else {
            _addressNote->setText(QStringLiteral("Looks like a full address."));
            tone(_addressNote, "muted");
        }
    }
    if (_contactNote)
        tone(_contactNote, !_draft.contactMissing() ? "muted" : _tried ? "alertText" : "errorText");
    _chips->setVisible(_draft.kind == ClubKind::club);
    // What a Save found missing, for the form's check to show.
    FormCheck::markInvalid(_name, _tried && _draft.nameMissing(), _nameError);
    FormCheck::markInvalid(_location, _tried && _addressNote && _draft.addressMissing(), _addressNote);
    FormCheck::markInvalid(_website, _tried && _contactNote && _draft.contactMissing(), _contactNote);
    // Empty until a Save has been tried, which keeps the line hidden on a fresh form.
    const QString needed = _tried ? _draft.stillNeededText() : QString();
    _stillNeeded->setText(needed);
    _stillNeeded->setVisible(!needed.isEmpty());
    RunState::of(_save)->setRunning(_saving);
}

// An incomplete draft is not sent: the errors are switched on and the first invalid field is
// revealed. refresh() has to run before that, because it sets the marks the search relies on.
void ClubEditor::save()
{
    if (_saving)
        return;
    if (!_draft.complete()) {
        _tried = true;
        refresh();
        FormCheck::revealFirstInvalid(this);
        return;
    }
    // Set before the write starts, so a second call returns early instead of storing the entry
    // twice.
    _saving = true;
    refresh();
    const ArcheryClub club = _draft.toClub(_existing);
    ClubRepository &directory = _services.get<ClubRepository>();
    QFuture<void> write = _existing ? directory.update(club) : directory.add(club);
    // The callback may run after the user has dismissed the sheet, so it captures guarded pointers
    // and a copy of the opener instead of using this.
    QPointer<ClubEditor> self(this);
    QPointer<AdaptiveSheet> sheet(&_sheet);
    QPointer<QWidget> opener = _opener;
    whenFinished<void>(write, [self, sheet, opener](QFuture<void> done) {
        const bool failed = failureOf(done) != nullptr;
        // With the editor gone, a failure is reported on the widget that opened it, if that still
        // exists. A success needs no message.
        if (!self) {
            if (failed && opener)
                showMessageBar(opener, QString::fromLatin1(clubs::saveFailedText), 4000);
            return;
        }
        // Cleared on success and failure alike, so after a failure the button is usable again and
        // the untouched draft can be resubmitted.
        self->_saving = false;
        self->refresh();
        if (failed) {
            showMessageBar(self, QString::fromLatin1(clubs::saveFailedText), 4000);
            return;
        }
        if (sheet)
            sheet->closeWith(true);
    });
}

// The sheet's content is built by the callback, which keeps a plain pointer to the registry, so
// the registry must outlive the sheet. The context widget is held through a guarded pointer and
// may go away earlier.
AdaptiveSheet *editClub(QWidget *context, ServiceRegistry &services, std::optional<ArcheryClub> existing)
{
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    QPointer<QWidget> opener(context);
    ServiceRegistry *registry = &services;
    return openAdaptiveSheet(
        [registry, existing, opener](AdaptiveSheet &sheet) {
            return scrolling(new ClubEditor(*registry, sheet, existing, opener));
        },
        context, {}, options);
}
