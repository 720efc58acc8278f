/*
 * Makes the buttons, labels, card rows and date picker of the profile screens, plus two helpers
 * that tie those screens to the stores. Looks are mostly left to the theme: a widget gets a
 * dynamic property such as "variant", "role" or "position" when it is made. The text buttons all
 * go through variantButton() and the labels through plainLabel(), so a change in either reaches
 * every caller. Data comes in through rebuildOnStoreChange() and goes out through tryStore(). Work
 * that waits for a later event is tied to a QObject, so that it can't run on a screen that has
 * gone.
 */
#include "features/profiles/ui/profile_widgets.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "support/coalesced_call.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"

#include <QButtonGroup>
#include <QPointer>
#include <QScrollArea>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace profiles {

// A null `variant` leaves the property unset, so the button keeps the look of a plain push button;
// filledButton() relies on that.
QPushButton *variantButton(const QString &text, const char *variant, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    if (variant)
        button->setProperty("variant", QString::fromLatin1(variant));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton *textButton(const QString &text, QWidget *parent)
{
    return variantButton(text, "text", parent);
}

QPushButton *tonalButton(const QString &text, QWidget *parent)
{
    return variantButton(text, "elevated", parent);
}

QPushButton *filledButton(const QString &text, QWidget *parent)
{
    return variantButton(text, nullptr, parent);
}

// The scale works on the font that plainLabel() gave the label: 10 pt at the default 1.35 becomes
// 13.5 pt.
QLabel *titleLabel(const QString &text, double scale, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QLabel *mutedLabel(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setProperty("role", QStringLiteral("muted"));
    return label;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // By default QLabel guesses from each text whether it is rich. Fixing the format here takes
    // that guess away for later setText() calls too, such as those archerTile() makes on a card's
    // labels.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

// The button group is exclusive by default, so picking a segment clears the one before. A
// `selected` outside the labels, such as -1, starts with none checked. `chosen` must hold a
// function, as it is called without a check.
QWidget *segmentRow(const QStringList &labels, int selected, const std::function<void(int)> &chosen,
                    QButtonGroup **groupOut, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *group = new QButtonGroup(row);
    for (int i = 0; i < labels.size(); ++i) {
        auto *segment = variantButton(labels[i], "segment", row);
        segment->setCheckable(true);
        segment->setChecked(i == selected);
        // Of three labels, 0 is "first", 2 is "last" and 1 gets no position. A lone label is
        // "first", since that test comes before the other.
        if (i == 0)
            segment->setProperty("position", QStringLiteral("first"));
        else if (i == labels.size() - 1)
            segment->setProperty("position", QStringLiteral("last"));
        group->addButton(segment, i);
        layout->addWidget(segment, 1);
    }
    // idClicked comes from a click and not from setChecked(), so a caller that moves the selection
    // through `groupOut` doesn't set off `chosen`. A click on the segment already checked does
    // call it, with the same index.
    QObject::connect(group, &QButtonGroup::idClicked, row, [chosen](int id) { chosen(id); });
    if (groupOut)
        *groupOut = group;
    return row;
}

// The scroll area has no parent and is the caller's to place; `content` becomes its child and is
// deleted with it.
QWidget *scrolling(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

void rebuildOnStoreChange(QWidget *owner, ServiceRegistry &services, std::function<void()> rebuild)
{
    // Owned by the two connections below, which go with the owner, as does a pending call.
    auto call = std::make_shared<CoalescedCall>(owner, std::move(rebuild));
    // Both connections share one call, so a change in each store within the same turn still asks
    // for a single rebuild.
    const auto queue = [call] { call->request(); };
    QObject::connect(&services.get<ArcherRepository>(), &Repository::changed, owner, queue);
    QObject::connect(&services.get<ProfileRepository>(), &Repository::changed, owner, queue);
}

bool tryStore(const QString &context, FormProblem *problem, const std::function<void()> &write)
{
    // The write may set off slots that take the form down, so the problem label is reached through
    // a QPointer once the write has thrown. With a null `problem` the failure is just logged.
    QPointer<FormProblem> shown(problem);
    try {
        write();
        return true;
    } catch (const std::exception &error) {
        // What is caught here derives from std::exception; anything else passes on to the caller.
        ErrorLog::record(context, error);
        if (shown)
            shown->setMessage(QStringLiteral("Couldn't save. Try again."));
        return false;
    }
}

void pickDate(QWidget *context, QObject *holder, const QDate &first, const QDate &last, const QDate &initial,
              std::function<void(const QDate &)> onPicked)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setWindowTitle(QStringLiteral("Pick a date"));
    auto *column = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setDateRange(first, last);
    // std::clamp needs `first` not to be after `last`. A date outside the range opens at the
    // nearer end: for 1 to 31 May, 4 June opens on 31 May. A null date sorts before valid ones and
    // so opens on `first`.
    calendar->setSelectedDate(std::clamp(initial, first, last));
    column->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    whenDialogFinishes(dialog, holder, [calendar, onPicked = std::move(onPicked)](int result) {
        if (result == QDialog::Accepted && onPicked)
            onPicked(calendar->selectedDate());
    });
    dialog->open();
}

// The button is both context and holder of pickDate(), so a date chosen after it has gone is
// dropped. `fallback` is where the calendar opens while no date is set; it never counts as the
// button's date.
DateButton::DateButton(const QString &label, std::optional<QDate> date, QDate first, QDate last, QDate fallback,
                       QWidget *parent)
    : QPushButton(parent), _label(label), _date(date), _first(first), _last(last), _fallback(fallback)
{
    setProperty("variant", QStringLiteral("outlined"));
    setAccessibleName(label);
    refresh();
    connect(this, &QPushButton::clicked, this, [this] {
        pickDate(this, this, _first, _last, _date.value_or(_fallback), [this](const QDate &chosen) {
            // Stored before the signal, so that a slot reading date() gets the new value.
            // setDate() itself emits nothing: `picked` stands for a choice by the user, not a
            // change by code.
            setDate(chosen);
            emit picked(chosen);
        });
    });
}

void DateButton::setDate(const std::optional<QDate> &date)
{
    _date = date;
    refresh();
}

void DateButton::refresh()
{
    const QString value = _date ? QLocale().toString(*_date, QStringLiteral("MMM d, yyyy")) : QStringLiteral("Not set");
    setText(_label + QStringLiteral(": ") + value);
}

} // namespace profiles

#include <QMouseEvent>
#include <QPainter>

namespace profiles {

CardRow::CardRow(QWidget *leading, const QString &title, const QString &subtitle, QWidget *trailing,
                 std::function<void()> onClick, QWidget *parent)
    : QFrame(parent), _onClick(std::move(onClick))
{
    setProperty("role", QStringLiteral("card"));
    if (_onClick) {
        setCursor(Qt::PointingHandCursor);
        // Reached by Tab and opened with Enter or Space, as a button is.
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(title);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);
    if (leading)
        row->addWidget(leading, 0, Qt::AlignVCenter);
    // With no leading view this column is the first item of the row's layout. archerTile() counts
    // on that to put its mark under the subtitle.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = plainLabel(title, this);
    QFont font = _title->font();
    font.setWeight(QFont::DemiBold);
    _title->setFont(font);
    texts->addWidget(_title);
    // Parented to the card before setVisible(): a label without a parent would open as a window of
    // its own.
    _subtitle = mutedLabel(subtitle, this);
    _subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
}

void CardRow::click()
{
    if (_onClick)
        _onClick();
}

// Without an `onClick`, or with a modifier held, the key goes on to QFrame, which leaves it for
// the parent widget.
void CardRow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (_onClick && event->modifiers() == Qt::NoModifier
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        click();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Dragging off the card before letting go cancels the click. A trailing button takes its own mouse
// events, so pressing it doesn't click the card as well.
void CardRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

namespace {
// Leaves the painter with no pen and the tint as brush, so text drawn afterwards needs a pen set
// first, as RoundGlyph does. The colour is read from the palette at each paint and follows a
// palette change.
void paintRoundTint(QPainter &painter, const QWidget &widget)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = widget.palette().color(QPalette::Highlight);
    tint.setAlpha(40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(widget.rect());
}

// The text is drawn whole and isn't cut to one character, so callers pass a single symbol. It is
// half the circle high: 18 px in the default 36.
class RoundGlyph : public QWidget
{
public:
    RoundGlyph(const QString &glyph, int size, QWidget *parent) : QWidget(parent), _glyph(glyph)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintRoundTint(painter, *this);
        painter.setPen(palette().color(QPalette::Highlight));
        QFont font = painter.font();
        font.setPixelSize(height() / 2);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, _glyph);
    }

private:
    QString _glyph;
};

// The icon's square is half the height and centred: at 36 the side is 18 and the offset (36 - 18)
// / 2 = 9 both ways.
class RoundStockIcon : public QWidget
{
public:
    RoundStockIcon(const QString &name, int size, QWidget *parent) : QWidget(parent), _name(name)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintRoundTint(painter, *this);
        const double side = height() / 2.0;
        paintStockIcon(painter, _name, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                       palette().color(QPalette::Highlight));
    }

private:
    QString _name;
};
} // namespace

QWidget *roundGlyph(const QString &glyph, int size, QWidget *parent)
{
    return new RoundGlyph(glyph, size, parent);
}

QWidget *roundStockIcon(const QString &iconName, int size, QWidget *parent)
{
    return new RoundStockIcon(iconName, size, parent);
}

} // namespace profiles
