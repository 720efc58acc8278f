/*
 * Collects a user's objection to an analysis result and passes it to the analysis log. Input
 * changes lead to one refresh routine, which derives the counter, the send button and the busy
 * display from the current fields. Sending takes a snapshot of the input, starts the log's
 * asynchronous flag call and finishes in a callback that may outlive the sheet. The opening
 * function wires the finished signal to closing the sheet and then shows a message on the widget
 * that opened it.
 */
#include "feedback/ui/flag_sheet.h"

#include "cloud/future_chain.h"
#include "feedback/analysis_log.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/message_bar.h"
#include "widgets/multi_line_field.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Children laid out left to right, wrapping onto new lines.
class WrapRow final : public QWidget
{
public:
    // Height depends on width here, so the size policy has to say so; otherwise a layout would not
    // ask heightForWidth() and wrapped lines could be cut off.
    WrapRow(int spacing, int lineSpacing, QWidget *parent = nullptr)
        : QWidget(parent), _spacing(spacing), _lineSpacing(lineSpacing)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Takes the child over but does not position it; that happens at the next resize.
    void add(QWidget *child)
    {
        child->setParent(this);
        _items << child;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override { return {300, arrange(300, false)}; }
    // A minimum width of 0 lets the row shrink freely. The height is measured at 120 or more, so a
    // row not yet laid out does not claim one line per child.
    QSize minimumSizeHint() const override { return {0, arrange(std::max(width(), 120), false)}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        arrange(event->size().width(), true);
        QWidget::resizeEvent(event);
    }

private:
    // One routine both measures and places, so the reported height agrees with the real layout.
    // Example with spacing 8, line spacing 4, width 300 and children 140, 140 and 100 wide, 30
    // high: the second ends at 288 and fits, the third would end at 396 and moves to y = 34, and
    // the result is 64.
    int arrange(int width, bool place) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget *item : _items) {
            const QSize size = item->sizeHint();
            // The x > 0 test keeps a child wider than the row on its own line without first
            // leaving an empty one. No children give a height of 0.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += line + _lineSpacing;
                line = 0;
            }
            if (place)
                item->setGeometry(x, y, size.width(), size.height());
            x += size.width() + _spacing;
            line = std::max(line, size.height());
        }
        return y + line;
    }

    int _spacing;
    int _lineSpacing;
    QList<QWidget *> _items;
};

QLabel *mutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    setStyleRole(label, "muted");
    return label;
}

} // namespace

// Builds the fields from top to bottom. The handlers connected on the way call update(), which
// needs the comment, counter, send button and stack, so nothing may trigger them before the end of
// the constructor.
FlagSheet::FlagSheet(AnalysisLog &log, AnalysisRecord record, QStringList photos, MetricMap extra,
                     std::optional<FlagReferenceField> reference, QWidget *parent)
    : QWidget(parent), _log(log), _record(std::move(record)), _photoFiles(std::move(photos)), _extra(std::move(extra)),
      _referenceField(std::move(reference))
{
    setObjectName(QStringLiteral("flagSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(12);

    auto *title = new QLabel(QStringLiteral("What looks off?"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);
    auto *intro = mutedLabel(QStringLiteral("Your ") + _record.kind.label().toLower()
                                 + QStringLiteral(" result will be flagged for review, so we can make it better."),
                             this);
    QFont small = intro->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    intro->setFont(small);
    column->addWidget(intro);

    auto *chips = new WrapRow(8, 4, this);
    for (const QString &reason : _record.kind.reasons()) {
        auto *chip = new QPushButton(reason);
        chip->setCheckable(true);
        setButtonVariant(chip, "chip");
        connect(chip, &QPushButton::toggled, this, [this, reason](bool on) {
            // Removing before adding keeps a reason in the list at most once. The list follows the
            // order of selection, not the order of the chips.
            _selected.removeAll(reason);
            if (on)
                _selected << reason;
            update();
        });
        chips->add(chip);
        _chips << chip;
    }
    column->addWidget(chips);

    if (_referenceField) {
        column->addWidget(new QLabel(_referenceField->label, this));
        _reference = new QLineEdit(this);
        _reference->setAccessibleName(_referenceField->label);
        auto *validator = new QDoubleValidator(0, 1e9, 6, _reference);
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale::c());
        _reference->setValidator(validator);
        connect(_reference, &QLineEdit::textChanged, this, [this] { update(); });
        column->addWidget(_reference);
    }

    column->addWidget(new QLabel(QStringLiteral("Anything else? (optional)"), this));
    _comment = new MultiLineField(this);
    _comment->setTabChangesFocus(true);
    _comment->setAccessibleName(QStringLiteral("Anything else? (optional)"));
    _comment->setFixedHeight(_comment->fontMetrics().lineSpacing() * 3 + 16);
    connect(_comment, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = _comment->toPlainText();
        if (text.size() > maxComment) {
            // Without the blocker, setPlainText() would emit textChanged and re-enter this
            // handler. The refresh the blocked signal would have caused is done by the update()
            // below.
            QSignalBlocker block(_comment);
            _comment->setPlainText(text.left(maxComment));
            // Replacing the text puts the cursor at the start, so it is moved back to where typing
            // can go on.
            _comment->moveCursor(QTextCursor::End);
        }
        update();
    });
    column->addWidget(_comment);
    _counter = mutedLabel(QString(), this);
    _counter->setAlignment(Qt::AlignRight);
    column->addWidget(_counter);

    // The box starts unchecked and exists only when there are photos; send() therefore tests the
    // pointer before reading it.
    if (!_photoFiles.isEmpty()) {
        _photos = new QCheckBox(_photoFiles.size() == 1 ? QStringLiteral("Include my photo") : QStringLiteral("Include my photos"), this);
        column->addWidget(_photos);
        column->addWidget(mutedLabel(QStringLiteral("Off unless you switch it on. Sent to Quivora only to review this "
                                                    "result; without it we only see the measurements."),
                                     this));
    }

    // Page 0 is the button and page 1 the spinner; update() selects them by these numbers, so the
    // order of the addWidget() calls matters. The fixed height keeps the sheet from jumping when
    // they swap.
    _sendStack = new QStackedWidget(this);
    _send = new QPushButton(stockIcon(QStringLiteral("flag_outlined"), QPalette::ButtonText), QStringLiteral("Send for review"));
    _send->setMinimumHeight(40);
    connect(_send, &QPushButton::clicked, this, &FlagSheet::send);
    _sendStack->addWidget(_send);
    auto *spinner = new QProgressBar;
    // An equal minimum and maximum of 0 puts the bar into its busy mode, without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(48);
    auto *spinnerBox = new QWidget;
    auto *spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->addStretch();
    spinnerRow->addWidget(spinner);
    spinnerRow->addStretch();
    _sendStack->addWidget(spinnerBox);
    _sendStack->setFixedHeight(44);
    column->addWidget(_sendStack);
    update();
}

// One of a reason, a comment or a reference number is enough, and blanks do not count. Ticking the
// photo box alone is not.
bool FlagSheet::canSend() const
{
    return !_sending
           && (!_selected.isEmpty() || !_comment->toPlainText().trimmed().isEmpty()
               || (_reference && !_reference->text().trimmed().isEmpty()));
}

// Hides QWidget::update(), so a plain update() call inside this class runs this refresh and not a
// repaint request.
void FlagSheet::update()
{
    _counter->setText(QStringLiteral("%1/%2").arg(_comment->toPlainText().size()).arg(maxComment));
    _send->setEnabled(canSend());
    _sendStack->setCurrentIndex(_sending ? 1 : 0);
}

void FlagSheet::send()
{
    // send() is public, so the check cannot rest on the disabled button; it also refuses a second
    // call while one is running.
    if (!canSend())
        return;
    _sending = true;
    update();
    // Works on a copy, so a reference number from this attempt does not stay in _extra for a later
    // one.
    MetricMap extra = _extra;
    std::optional<double> referenceValue;
    if (_reference) {
        bool ok = false;
        const double v = _reference->text().trimmed().toDouble(&ok);
        // Text that does not convert leaves the reference out, and the rest of the flag is still
        // sent.
        if (ok) {
            referenceValue = v;
            extra.insert(_referenceField->key, v);
        }
    }
    const QStringList photos = _photos && _photos->isChecked() ? _photoFiles : QStringList();
    QFuture<FlagOutcome> flagged;
    try {
        flagged = _log.flag(_record, _selected, _comment->toPlainText(), extra, photos);
    } catch (...) {
        // An exception thrown by the call itself becomes a failed future, so both kinds of failure
        // end in the same callback. Otherwise _sending would stay true and the spinner would keep
        // running.
        flagged = failedFuture<FlagOutcome>(std::current_exception());
    }
    // The callback may run after the sheet is destroyed, so it gets a guarded pointer and its own
    // copies of the record, key and value instead of reading members.
    QPointer<FlagSheet> self(this);
    AnalysisLog *log = &_log;
    const AnalysisRecord record = _record;
    const std::optional<QString> key = _referenceField ? std::optional<QString>(_referenceField->key) : std::nullopt;
    // Bound to the log: the note to it is written even when the sheet has closed, never once the log is gone.
    whenFinished(log, flagged, [self, log, record, key, referenceValue](QFuture<FlagOutcome> done) {
        // The failure test comes first because result() on a failed future would throw the stored
        // exception.
        const bool sent = !failureOf(done) && done.result().sent;
        if (referenceValue) {
            MetricMap only;
            // The key is present here: a value can only come from the input field, which is built
            // only when there is a reference field.
            only.insert(*key, *referenceValue);
            try {
                log->annotate(record, only);
            } catch (...) {
            }
        }
        if (!self)
            return;
        // The sheet is made usable again before the handler runs. The handler comes last because
        // it may close the sheet, and nothing touches the sheet after it.
        self->_sending = false;
        self->update();
        if (self->_done)
            self->_done(sent);
    });
}

void showFlagSheet(QWidget *context, const AnalysisRecord &record, const QStringList &photos, const MetricMap &extra,
                   const std::optional<FlagReferenceField> &reference, AnalysisLog *log)
{
    // A null log means the shared instance.
    AnalysisLog &target = log ? *log : AnalysisLog::instance();
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    QPointer<QWidget> opener(context);
    openAdaptiveSheet(
        [&](AdaptiveSheet &sheet) {
            auto *content = new FlagSheet(target, record, photos, extra, reference);
            content->setOnDone([&sheet](bool sent) { sheet.closeWith(sent); });
            return content;
        },
        context,
        [opener](const std::optional<QVariant> &result) {
            // No result means the sheet was closed without sending, so there is nothing to report;
            // the opener may also be gone by then.
            if (!result || !opener)
                return;
            showMessageBar(opener, QString::fromLatin1(result->toBool() ? FlagSheet::sentText : FlagSheet::savedText));
        });
}
