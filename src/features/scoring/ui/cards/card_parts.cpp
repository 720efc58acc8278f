/*
 * Builds the widgets a scorecard is put together from: the step header, progress bar, scrolling
 * list, archer line and value picker. The builders parent what they create to the widget passed
 * in, but the caller places most results in a layout; scrollingList() adds itself to the body and
 * returns the inner column to fill. Accent colours are read from the palette's theme at build time
 * and written into each widget's own palette, so a later theme change needs a rebuild. pickValue()
 * differs in that it answers later, through a callback.
 */
#include "features/scoring/ui/cards/card_parts.h"

#include "theme/app_theme.h"
#include "theme/ui/scheme_of.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/keyboard/tap_keys.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

const ColorScheme &schemeFor(const QPalette &palette)
{
    return themeOf(palette).scheme();
}

// A container that acts as one tap target for the labels inside it. With an empty callback it
// stays a plain widget, with no hand cursor and no key handling.
class TapColumn : public QWidget
{
public:
    TapColumn(std::function<void()> onTap, QWidget *parent) : QWidget(parent), _onTap(std::move(onTap))
    {
        // Tests the member, not the parameter, which has been moved from by now.
        if (_onTap) {
            setCursor(Qt::PointingHandCursor);
            TapKeys::install(this, [this] { _onTap(); });
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must still be inside the column, so dragging off it before letting go
        // cancels the tap.
        if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

QPushButton *stepButton(QWidget *parent, const StepButton &step, const QString &glyph)
{
    auto *button = new QPushButton(glyph, parent);
    button->setToolTip(step.text);
    button->setAccessibleName(step.text);
    // The step's text doubles as the object name, so rewording it also changes what a lookup by
    // name finds.
    button->setObjectName(step.text);
    button->setEnabled(step.enabled);
    button->setFixedWidth(44);
    QObject::connect(button, &QPushButton::clicked, parent, step.run);
    return button;
}

} // namespace

QWidget *stepHeader(QWidget *parent, const QString &title, const QStringList &lines, const QString &note,
                    const StepButton &previous, const StepButton &next, QList<QWidget *> extra,
                    std::function<void()> onTitle)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(stepButton(header, previous, QStringLiteral("‹")));
    // An empty onTitle is fine here: the heading is then not tappable.
    auto *middle = new TapColumn(std::move(onTitle), header);
    middle->setObjectName(QStringLiteral("stepTitle"));
    auto *column = new QVBoxLayout(middle);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *big = new QLabel(title, middle);
    big->setObjectName(QStringLiteral("stepHeading"));
    QFont font = big->font();
    // Relative to the inherited font, so 10 pt becomes 16 pt and the heading follows the
    // application's font size.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setWeight(QFont::DemiBold);
    big->setFont(font);
    big->setAlignment(Qt::AlignCenter);
    column->addWidget(big);
    for (const QString &line : lines) {
        auto *small = new QLabel(line, middle);
        small->setObjectName(QStringLiteral("stepLine"));
        small->setAlignment(Qt::AlignCenter);
        small->setWordWrap(true);
        small->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(small);
    }
    if (!note.isEmpty()) {
        auto *primary = new QLabel(note, middle);
        primary->setObjectName(QStringLiteral("stepNote"));
        primary->setAlignment(Qt::AlignCenter);
        primary->setWordWrap(true);
        QPalette pal = primary->palette();
        pal.setColor(QPalette::WindowText, primaryColor(pal));
        primary->setPalette(pal);
        column->addWidget(primary);
    }
    // Only the middle has a stretch factor, so it takes the spare width while the buttons keep
    // theirs.
    row->addWidget(middle, 1);
    for (QWidget *widget : extra) {
        // The header takes ownership of the extra widgets, whoever created them, and they are
        // deleted with it.
        widget->setParent(header);
        row->addWidget(widget);
    }
    row->addWidget(stepButton(header, next, QStringLiteral("›")));
    return header;
}

QWidget *progressLine(QWidget *parent, double share)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("stepProgress"));
    bar->setRange(0, 1000);
    // Rounds to the nearest thousandth: a share of 0.3337 gives 334. The share must lie within 0
    // to 1, as QProgressBar ignores values outside its range.
    bar->setValue(int(share * 1000 + 0.5));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    return bar;
}

QVBoxLayout *scrollingList(QWidget *parent, QVBoxLayout *body)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    // The inner widget already has its layout at this point, which QScrollArea needs in order to
    // show it. Rows can then be added to the returned column at any time.
    scroll->setWidget(inner);
    body->addWidget(scroll, 1);
    return column;
}

QLabel *centredLine(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("centredLine"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget *archerLine(QWidget *parent, const QString &name, const QString &endScore, const QString &total,
                    const QString &trailing)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto *who = new QLabel(name, line);
    QFont bold = who->font();
    bold.setWeight(QFont::DemiBold);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    who->setFont(bold);
    row->addWidget(who, 1);
    // Adds one label in the archer's bold font and its own colour. Here `name` is the label's
    // object name and hides the archer's name outside. Labels appear in call order, so the end
    // score comes before the total.
    auto coloured = [&](const QString &text, const QColor &color, const char *name) {
        auto *label = new QLabel(text, line);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(bold);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
        row->addWidget(label);
    };
    // An empty end score or trailing text adds no label, so no gap is left for it; the total is
    // shown in every case.
    if (!endScore.isEmpty())
        coloured(endScore, themeOf(line->palette()).amberText(), "endScore");
    coloured(total, primaryColor(line->palette()), "total");
    if (!trailing.isEmpty()) {
        auto *rest = new QLabel(trailing, line);
        rest->setObjectName(QStringLiteral("trailing"));
        row->addWidget(rest);
    }
    return line;
}

QColor primaryContainer(const QPalette &palette)
{
    return QColor(schemeFor(palette).primaryContainer);
}

QColor secondaryContainer(const QPalette &palette)
{
    return QColor(schemeFor(palette).secondaryContainer);
}

QColor primaryColor(const QPalette &palette)
{
    return QColor(schemeFor(palette).primary);
}

void tint(QAbstractButton *button, const QColor &background)
{
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, background);
    // Picks text that contrasts with the background by HSL lightness, the mean of the largest and
    // smallest channel: (200, 180, 60) gives 130, so black text.
    pal.setColor(QPalette::ButtonText, background.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white));
    button->setPalette(pal);
    button->setAutoFillBackground(true);
    button->setProperty("tinted", true);
}

// Opens the dialog and returns at once; the choice arrives later through onPicked, which must hold
// a function. Cancelling never calls it. A null context gives a dialog without a parent.
QDialog *pickValue(QWidget *context, const QString &title, const RoundFormat &format,
                   std::function<void(int value, bool x)> onPicked)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(new QLabel(title, dialog));
    auto *row = new QHBoxLayout;
    // Shared ownership, because the chips' handlers and the finish handler all run after this
    // function has returned.
    auto chosen = std::make_shared<std::pair<int, bool>>();
    auto add = [&](const QString &text, int value, bool x) {
        auto *chip = new QPushButton(text, dialog);
        chip->setObjectName(QStringLiteral("valueChoice"));
        // Captures by value, since the click comes after `add` and its arguments are gone. The
        // choice is stored before accept(), as accepting finishes the dialog and the finish
        // handler then reads it.
        QObject::connect(chip, &QPushButton::clicked, dialog, [chosen, dialog, value, x] {
            *chosen = std::make_pair(value, x);
            dialog->accept();
        });
        row->addWidget(chip);
    };
    // An X counts as the top value and differs from it only by the flag: with a maximum of 10, the
    // X chip reports (10, true) and the 10 chip (10, false).
    if (format.hasX())
        add(QStringLiteral("X"), format.max(), true);
    for (int value : format.ringValues())
        add(QString::number(value), value, false);
    // A miss is reported as the value 0 and so is still a pick, unlike Cancel.
    add(QStringLiteral("M"), 0, false);
    column->addLayout(row);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setFlat(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addWidget(cancel, 0, Qt::AlignRight);
    // `chosen` starts as (0, false), which would look like a miss, so it is read only when the
    // dialog was accepted.
    whenDialogFinishes(dialog, context, [chosen, onPicked = std::move(onPicked)](int result) {
        if (result == QDialog::Accepted)
            onPicked(chosen->first, chosen->second);
    });
    dialog->open();
    return dialog;
}
