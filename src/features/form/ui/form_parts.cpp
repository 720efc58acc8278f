/*
 * Makes the widgets and small conversions that the form screens share. Most are free functions
 * that take the current state as arguments, return a new widget for the caller to place in a
 * layout, and report user actions through std::function callbacks, so they remember nothing
 * between calls. ProgressSlot is the exception: it holds on to one waiting view while the page
 * around it is built again, and addCoachingWait decides whether that view is shown or dropped.
 */
#include "features/form/ui/form_parts.h"

#include "theme/ui/style_properties.h"
#include "widgets/drawn_icon.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/list_parts.h"
#include "widgets/keyboard/tap_keys.h"
#include "widgets/run_state.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace form_parts {

namespace {

// A card that acts as a button: the mouse and TapKeys both end in the same callback, and an empty
// callback makes the row inert.
class ClickableRow : public QFrame
{
public:
    explicit ClickableRow(std::function<void()> open) : _open(std::move(open))
    {
        setStyleRole(this, "card");
        setCursor(Qt::PointingHandCursor);
        TapKeys::install(this, [this] {
            if (_open)
                _open();
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release and only inside the row, so a press can be cancelled by dragging off
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _open)
            _open();
    }

private:
    std::function<void()> _open;
};

QLabel *textLabel(const QString &text, double scale, const std::optional<QColor> &color)
{
    auto *label = new QLabel(text);
    // Plain text keeps markup characters in a note or message, such as "<b>", visible as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    // Scales the label's default size: 10 points at 0.9 become 9.
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    if (color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *color);
        label->setPalette(palette);
    }
    return label;
}

} // namespace

// `current` is fixed when the row is made, so the caller has to build the row again after a pick
// for later clicks to be compared with the new choice.
QWidget *segments(const QStringList &labels, int current, const QString &name, std::function<void(int)> pick)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *group = new QButtonGroup(row);
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QPushButton(labels[i], row);
        button->setCheckable(true);
        button->setChecked(i == current);
        setButtonVariant(button, "segment");
        // Three labels get first, middle and last; two get first and last. A single label counts
        // as first.
        setStyleProperty(button, "position",
                         i == 0 ? QStringLiteral("first") : (i == labels.size() - 1 ? QStringLiteral("last")
                                                                                     : QStringLiteral("middle")));
        // The id is the label's index, which is the number `pick` receives.
        group->addButton(button, i);
        layout->addWidget(button, 1);
    }
    // idClicked also fires for the segment that is already checked, hence the comparison. It
    // reacts to clicks only, so the setChecked calls above do not trigger it.
    QObject::connect(group, &QButtonGroup::idClicked, row, [pick, current](int id) {
        if (id != current)
            pick(id);
    });
    return row;
}

QLabel *smallMuted(const QString &text)
{
    auto *label = listparts::smallMuted(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *errorText(const QString &text, bool small)
{
    auto *label = textLabel(text, small ? 0.9 : 1.0, std::nullopt);
    // The colour comes from the style role, which is why no colour is passed to textLabel.
    setStyleRole(label, "alertText");
    return label;
}

QLabel *primaryText(const QString &text)
{
    auto *label = textLabel(text, 0.95, std::nullopt);
    QPalette palette = label->palette();
    // Borrows the palette's highlight colour for the text.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    label->setPalette(palette);
    label->setProperty("primaryText", true);
    return label;
}

// `onClear` decides the form of the card: with it the header ends in a Clear button, without it
// the header starts with an icon.
QFrame *coachingCard(const std::optional<QString> &caveat, const QString &note, std::function<void()> onClear)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("coachingCard"));
    const ColorScheme &scheme = listparts::schemeOf(card);
    const QColor on = QColor::fromRgba(scheme.onSecondaryContainer);
    // The object name in the selector confines the background to the card; a bare rule would also
    // reach the labels inside it.
    card->setStyleSheet(QStringLiteral("#coachingCard { background: %1; border-radius: 12px; }")
                            .arg(QColor::fromRgba(scheme.secondaryContainer).name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 10, 14);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *title = textLabel(QStringLiteral("Coaching notes"), 1.05, on);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    if (!onClear) {
        auto *icon = new QLabel;
        icon->setPixmap(stockIcon(QStringLiteral("tips_and_updates"), on).pixmap(16, 16));
        header->addWidget(icon);
    }
    header->addWidget(title, 1);
    if (onClear) {
        auto *clear = listparts::iconButton(QStringLiteral("close"), QStringLiteral("Clear"), on);
        clear->setObjectName(QStringLiteral("clearNote"));
        QObject::connect(clear, &QToolButton::clicked, card, onClear);
        header->addWidget(clear);
    }
    column->addLayout(header);
    if (caveat)
        column->addWidget(textLabel(*caveat, 0.9, on));
    auto *body = textLabel(note, 1.0, on);
    body->setObjectName(QStringLiteral("coachingNote"));
    column->addWidget(body);
    return card;
}

QFrame *textCard(const QString &text)
{
    QFrame *card = listparts::card();
    listparts::cardLayout(card)->addWidget(textLabel(text, 1.0, std::nullopt));
    return card;
}

QString stamp(const QDateTime &when)
{
    const QLocale locale;
    // An invalid date formats to an empty string, in which case the whole stamp is empty instead
    // of a lone space.
    return locale.toString(when.date(), QLocale::ShortFormat).isEmpty()
               ? QString()
               : locale.toString(when.date(), QStringLiteral("MMM d, yyyy")) + QLatin1Char(' ')
                     + locale.toString(when.time(), QLocale::ShortFormat);
}

QPushButton *actionButton(const QString &text, const QString &icon, bool busy, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    setButtonVariant(button, "outlined");
    button->setIcon(stockIcon(icon, button->palette().color(QPalette::ButtonText)));
    (new RunState(button))->setRunning(busy);
    return button;
}

qint64 pictureVersion(const std::optional<QDateTime> &updatedAt)
{
    // A changed update time gives a different number, so a changed picture can be told from the
    // earlier one.
    return updatedAt ? updatedAt->toMSecsSinceEpoch() : 0;
}

QWidget *placeholderIcon(const QString &icon, int size)
{
    auto *label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    // The icon fills three fifths of the box: size 40 gives 24. Multiplying first matters, as 3 /
    // 5 alone is 0 in integer arithmetic.
    label->setPixmap(stockIcon(icon, QPalette::PlaceholderText).pixmap(size * 3 / 5));
    return label;
}

// `parts.thumb` must not be null. It is resized here and becomes a child of the row through the
// layout, so a thumbnail cannot be shared between rows.
QFrame *historyRow(const HistoryRowParts &parts)
{
    auto *row = new ClickableRow(parts.open);
    row->setObjectName(parts.name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 4, 8);
    layout->setSpacing(12);
    parts.thumb->setFixedSize(40, 40);
    layout->addWidget(parts.thumb);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = listparts::bodyText(parts.title);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    texts->addWidget(title);
    texts->addWidget(smallMuted(stamp(parts.recordedAt)));
    layout->addLayout(texts, 1);
    if (parts.noted) {
        layout->addWidget(new IconView(stockIcon(QStringLiteral("tips_and_updates"), &ColorScheme::primary), 18));
    }
    QToolButton *remove =
        listparts::iconButton(QStringLiteral("delete"), parts.deleteTooltip, &ColorScheme::error);
    remove->setObjectName(parts.deleteName);
    DestructiveControls::mark(remove);
    // With the row as context, the connection ends when the row is destroyed.
    QObject::connect(remove, &QToolButton::clicked, row, parts.remove);
    layout->addWidget(remove);
    return row;
}

// On reuse only the message is taken from `options`; the Stop action and the other settings remain
// those of the call that made the view. If the view was destroyed elsewhere, the QPointer is null
// and a new one is made.
AnalysisProgress *ProgressSlot::take(const AnalysisProgress::Options &options)
{
    if (!_progress) {
        _progress = new AnalysisProgress(options);
        _message = options.message;
    } else {
        setMessage(options.message);
    }
    return _progress;
}

bool ProgressSlot::setMessage(const QString &message)
{
    if (!_progress)
        return false;
    // The label to change is found by its present text, so _message must match what is on screen.
    // The remark label is skipped even if its text happens to be the same.
    if (message != _message) {
        // The same wait with a new step: the message changes, the asides keep their time.
        for (QLabel *label : _progress->findChildren<QLabel *>())
            if (label != _progress->remarkLabel() && label->text() == _message)
                label->setText(message);
        _message = message;
    }
    return true;
}

// The view is deleted later because the call may come from its own Stop button. The pointer is
// cleared at once, so that a take() before the deletion makes a new view.
void ProgressSlot::reset()
{
    if (_progress)
        _progress->deleteLater();
    _progress.clear();
}

void addCoachingWait(QVBoxLayout *column, ProgressSlot &slot, bool coaching, const QString &message,
                     std::function<void()> stop)
{
    // The reset belongs here so that callers can call this on each build without tracking when the
    // wait ended.
    if (!coaching) {
        slot.reset();
        return;
    }
    AnalysisProgress::Options wait;
    wait.message = message;
    wait.compact = true;
    wait.onStop = std::move(stop);
    column->addWidget(slot.take(wait));
}

// Error and note are independent: both, either or neither may be added, with the error on top.
void addCoachingOutcome(QVBoxLayout *column, const std::optional<QString> &error, const std::optional<QString> &note,
                        const QString &caveat, std::function<void()> clear)
{
    if (error)
        column->addWidget(errorText(*error, true));
    if (note)
        column->addWidget(coachingCard(caveat, *note, std::move(clear)));
}

} // namespace form_parts
