/*
 * Shows a feedback form and, once a message has gone out, a thank-you page in the same stacked
 * layout. The state lives in _category, _sending, _sent and _error; handlers change those and then
 * call refresh(), which brings the widgets into line with them. _submit() validates, starts the
 * asynchronous send and returns, and its completion callback records the outcome. The sign-in
 * state is read afresh through _contactEmail() whenever a text or a message needs the address.
 */
#include "features/support/ui/feedback_screen.h"

#include "cloud/future_chain.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/form_check.h"
#include "widgets/brand_app_bar.h"
#include "widgets/form_actions.h"
#include "widgets/frame_pacer.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/option_picker.h"
#include "widgets/required_text_field.h"
#include "widgets/run_state.h"
#include "widgets/typed_input.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace profiles;

namespace {

// The font is scaled from the label's own default, so the text stays at nine tenths of whatever
// size the application uses.
QLabel *smallMuted(const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    setStyleRole(label, "muted");
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    return label;
}

// Makes a new bar on each call, because the form page and the thanks page each need their own
// widget.
QWidget *titleBar()
{
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Send feedback");
    bar.icon = QStringLiteral("flag");
    bar.showBackAtRoot = true;
    return new BrandAppBar(bar);
}

} // namespace

// Builds both pages up front, so that switching between them is just a change of index. The form
// page must be added to _views before the thanks page, since refresh() selects them as 0 and 1.
FeedbackScreen::FeedbackScreen(ServiceRegistry &services, QWidget *parent) : QWidget(parent), _services(services)
{
    setObjectName(QStringLiteral("FeedbackScreen"));
    _views = new QStackedLayout(this);

    auto *formPage = new QWidget;
    auto *formColumn = new QVBoxLayout(formPage);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(0);
    formColumn->addWidget(titleBar());
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 8, 16, 32);
    column->setSpacing(0);

    OptionPickerFieldBase::Options pick;
    pick.label = QStringLiteral("What is this about?");
    OptionPickerField<FeedbackCategory>::Items items;
    items.options = {FeedbackCategory::bug, FeedbackCategory::feature, FeedbackCategory::question,
                     FeedbackCategory::account, FeedbackCategory::other};
    items.labelOf = [](const FeedbackCategory &category) { return feedbackCategoryLabel(category); };
    // Starts the picker on the same value as the field, so what is shown and what would be sent
    // agree before the user touches it.
    items.value = _category;
    // An empty choice leaves _category as it was, so there is a category to send at any time.
    items.onChanged = [this](const std::optional<FeedbackCategory> &category) {
        if (category)
            _category = *category;
    };
    _picker = new OptionPickerField<FeedbackCategory>(pick, items);
    column->addWidget(_picker);
    column->addSpacing(12);
    RequiredTextFieldOptions subject;
    subject.label = QStringLiteral("Subject");
    _subject = new RequiredTextField(subject);
    column->addWidget(_subject);
    column->addSpacing(12);
    RequiredTextFieldOptions details;
    details.label = QStringLiteral("Details");
    details.minLines = 4;
    details.maxLines = 6;
    _details = new RequiredTextField(details);
    column->addWidget(_details);
    column->addSpacing(4);
    _reply = smallMuted();
    column->addWidget(_reply);
    column->addSpacing(12);
    _diagnostics = new QCheckBox(QStringLiteral("Include diagnostic info"));
    _diagnostics->setChecked(true);
    column->addWidget(_diagnostics);
    auto *diagnosticsNote = smallMuted(QStringLiteral("App version, device/OS, and any errors this app session has hit -- "
                                                      "helps a lot with bug reports, optional for anything else."));
    diagnosticsNote->setContentsMargins(26, 0, 0, 0);
    column->addWidget(diagnosticsNote);
    column->addSpacing(8);
    _errorLabel = new QLabel;
    _errorLabel->setWordWrap(true);
    setStyleRole(_errorLabel, "alertText");
    _errorLabel->setContentsMargins(0, 0, 0, 12);
    column->addWidget(_errorLabel);
    _send = filledButton(QStringLiteral("Send"));
    _send->setObjectName(QStringLiteral("sendFeedback"));
    // The button's clicks reach _submit() through this RunState. refresh() finds it again with
    // RunState::of(_send) to show the running state, so it has to be attached before the first
    // refresh().
    connect(new RunState(_send, FrameTime::of(_services).timers, RunState::Ring::onPrimary), &RunState::run, this,
            &FeedbackScreen::_submit);
    column->addWidget(_send);
    column->addStretch();
    formColumn->addWidget(scrolling(form), 1);
    _views->addWidget(formPage);

    auto *thanksPage = new QWidget;
    auto *thanksColumn = new QVBoxLayout(thanksPage);
    thanksColumn->setContentsMargins(0, 0, 0, 0);
    thanksColumn->addWidget(titleBar());
    auto *centre = new QWidget;
    auto *centreColumn = new QVBoxLayout(centre);
    centreColumn->setContentsMargins(24, 24, 24, 24);
    centreColumn->setSpacing(0);
    centreColumn->addStretch();
    centreColumn->addWidget(new StockIconBox(QStringLiteral("check"), 56, palette().color(QPalette::Highlight)), 0,
                            Qt::AlignHCenter);
    centreColumn->addSpacing(16);
    centreColumn->addWidget(titleLabel(QStringLiteral("Sent"), 1.4), 0, Qt::AlignHCenter);
    centreColumn->addSpacing(8);
    _thanks = smallMuted();
    _thanks->setAlignment(Qt::AlignHCenter);
    _thanks->setMaximumWidth(480);
    // Centred by stretches rather than by alignment, so that the wrapped lines get
    // the height they need.
    auto *thanksRow = new QHBoxLayout;
    thanksRow->addStretch();
    thanksRow->addWidget(_thanks, 1);
    thanksRow->addStretch();
    centreColumn->addLayout(thanksRow);
    centreColumn->addSpacing(24);
    _done = variantButton(QStringLiteral("Done"), "outlined");
    connect(_done, &QPushButton::clicked, this, [this] { closeCurrentPage(this); });
    centreColumn->addWidget(_done, 0, Qt::AlignHCenter);
    centreColumn->addStretch();
    thanksColumn->addWidget(centre, 1);
    _views->addWidget(thanksPage);

    // The account service is optional. When it exists, signing in or out while the page is open
    // rewrites the reply line and the thanks text.
    if (auto *account = services.find<AccountLink>())
        connect(account, &AccountLink::changed, this, &FeedbackScreen::refresh);
    // Has to come last: it writes to the labels, the send button and the stacked pages, and those
    // pointers have no value until the code above has set them.
    refresh();
}

// Writes the field directly as well as the picker, so the category to be sent does not depend on
// the picker reporting the change back.
void FeedbackScreen::setCategory(FeedbackCategory category)
{
    _category = category;
    _picker->setValue(category);
}

// Empty both when there is no account service and when nobody is signed in. The page texts and the
// sent message share this one source, so the address promised on the form is found the same way as
// the one passed to the service.
QString FeedbackScreen::_contactEmail() const
{
    const auto *account = _services.find<AccountLink>();
    return account && account->signedIn() ? account->email() : QString();
}

QString FeedbackScreen::replyLine() const
{
    const QString email = _contactEmail();
    if (email.isEmpty())
        return QStringLiteral("Sign in on the Profile tab if you'd like a reply by e-mail.");
    return QStringLiteral("Replies go to ") + email + QLatin1Char('.');
}

QString FeedbackScreen::thanksText() const
{
    const QString email = _contactEmail();
    if (email.isEmpty())
        return QStringLiteral("Thanks -- Orvendal support has it.");
    return QStringLiteral("Thanks -- Orvendal support has it, and will reply to ") + email
           + QStringLiteral(" if a reply is needed.");
}

// Derives the visible state from the fields and changes none of them, so it can be called again at
// any time. Call it after each change to _sending, _sent or _error, or the page keeps showing the
// old state.
void FeedbackScreen::refresh()
{
    _reply->setText(replyLine());
    _thanks->setText(thanksText());
    // Without an error the label is emptied and also hidden, so that its bottom margin takes up no
    // room above the button.
    _errorLabel->setText(_error.value_or(QString()));
    _errorLabel->setVisible(_error.has_value());
    RunState *run = RunState::of(_send);
    run->setIdleIcon(stockIcon(QStringLiteral("arrow_forward"), QPalette::HighlightedText), QSize(18, 18));
    run->setRunning(_sending);
    _views->setCurrentIndex(_sent ? 1 : 0);
}

// Runs in two halves: the checks and the start of the send happen at once, the rest in the
// callback when the future finishes. Until then _sending holds back a second send.
void FeedbackScreen::_submit()
{
    // Both results are taken before they are tested; joining the calls with && would skip the
    // details check whenever the subject fails.
    const bool subjectOk = _subject->validate();
    const bool detailsOk = _details->validate();
    if (!subjectOk || !detailsOk) {
        FormCheck::revealFirstInvalid(this);
        return;
    }
    if (_sending)
        return;
    // Set before the send starts, and the old error is dropped, so that a retry shows the running
    // state without the previous failure message.
    _sending = true;
    _error.reset();
    refresh();
    FeedbackService &service = _services.get<FeedbackService>();
    // The texts are trimmed and all values are read now, so edits made while the send is under way
    // do not reach this message.
    QFuture<void> send = service.send(_category, _contactEmail(), _details->text().trimmed(), _diagnostics->isChecked(),
                                      _subject->text().trimmed());
    // The screen may be closed before the answer comes. The guarded pointer then turns null, where
    // a captured this would dangle.
    QPointer<FeedbackScreen> self(this);
    whenFinished<void>(send, [self](QFuture<void> done) {
        // A failure is logged even when the screen is gone. The user sees just the fixed text,
        // while the actual error text goes to the log.
        if (const std::exception_ptr failure = failureOf(done)) {
            ErrorLog::record(QStringLiteral("Send feedback"), errorTextOf(failure));
            if (self)
                self->_error = QString::fromLatin1(failedText);
        } else if (self) {
            self->_sent = true;
            // What was typed is sent: nothing under the thanks is left unsaved.
            forgetTypedInput(self);
        }
        if (!self)
            return;
        // Reached after success and failure alike, so the button leaves its running state either
        // way; refresh() then shows the thanks page or the error.
        self->_sending = false;
        self->refresh();
    });
}
