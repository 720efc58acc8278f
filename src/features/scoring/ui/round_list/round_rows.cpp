/*
 * Builds the cards and rows of the score list from a shared title block and trash button. The
 * widgets report clicks, taps and delete requests through signals or a callback and change no
 * round themselves. The labels carry object names, and ListCard finds them again by these names to
 * change its texts in place. RoundCard and HistoryRow take their texts from a round once, in the
 * constructor.
 */
#include "features/scoring/ui/round_list/round_rows.h"

#include "features/scoring/rounds/round_rules.h"
#include "theme/ui/theme_follower.h"
#include "widgets/form_controls.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/tap_keys.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Needs a block that already has a layout, since the label is appended to it. ListCard::setTexts
// relies on that to add a subtitle to a card made without one.
QLabel *subtitleLine(QWidget *block, const QString &line)
{
    auto *label = new QLabel(line, block);
    label->setObjectName(QStringLiteral("cardSubtitle"));
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    block->layout()->addWidget(label);
    return label;
}

QWidget *titleBlock(QWidget *parent, const QString &title, const QStringList &lines)
{
    auto *block = new QWidget(parent);
    // Mouse events pass through the texts to the card or row beneath, so a click on the title
    // counts as a click on the whole.
    block->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *heading = new QLabel(title, block);
    heading->setObjectName(QStringLiteral("cardTitle"));
    QFont bold = heading->font();
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
    column->addWidget(heading);
    for (const QString &line : lines)
        subtitleLine(block, line);
    return block;
}

QToolButton *trashButton(QWidget *parent, const QString &tooltip)
{
    auto *trash = new QToolButton(parent);
    trash->setObjectName(QStringLiteral("trash"));
    trash->setText(QStringLiteral("✕"));
    trash->setToolTip(tooltip);
    trash->setAutoRaise(true);
    followSchemeColor(trash, QPalette::ButtonText, &ColorScheme::error);
    DestructiveControls::mark(trash);
    return trash;
}

} // namespace

ListCard::ListCard(const QString &title, const QString &subtitle, const QString &trailingText, QWidget *trailing,
                   QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    // Keys and mouse end in the same signal, so a caller connects to tapped once for both.
    TapKeys::install(this, [this] { emit tapped(); });
    auto *row = new QHBoxLayout(this);
    // The stretch of 1 gives the title block the spare width and pushes what follows to the right
    // edge.
    row->addWidget(titleBlock(this, title, subtitle.isEmpty() ? QStringList() : QStringList{subtitle}), 1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing);
    }
    if (!trailingText.isEmpty())
        row->addWidget(new QLabel(trailingText, this));
}

// Going from no subtitle to "Club" makes the missing label; going back to none hides that label
// but keeps it for the next text.
void ListCard::setTexts(const QString &title, const QString &subtitle)
{
    auto *heading = findChild<QLabel *>(QStringLiteral("cardTitle"));
    if (!heading)
        return;
    heading->setText(title);
    QLabel *line = findChild<QLabel *>(QStringLiteral("cardSubtitle"));
    if (!line && !subtitle.isEmpty())
        line = subtitleLine(heading->parentWidget(), subtitle);
    if (line) {
        line->setText(subtitle);
        line->setVisible(!subtitle.isEmpty());
    }
}

void ListCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the card and released outside does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

RoundCard::RoundCard(const ShootRound &round, const std::optional<Course> &course, std::function<void()> onDelete,
                     QWidget *parent)
    : ListCard(QString(), QString(), QString(), nullptr, parent)
{
    setObjectName(QStringLiteral("roundCard-%1").arg(round.id));
    // A widget holds one layout at a time, so the row set up by the ListCard constructor has to go
    // before this card can install its own.
    delete layout();
    auto *row = new QHBoxLayout(this);
    QStringList first{RoundRules::kindName(round)};
    if (course)
        first << course->name;
    QStringList names;
    for (const RoundArcher &archer : round.archers)
        names << archer.name;
    first << names.join(QStringLiteral(", "));
    row->addWidget(titleBlock(this, round.name, {first.join(QStringLiteral(" · ")), RoundRules::doneLine(round)}), 1);
    QToolButton *trash = trashButton(this, QStringLiteral("Delete round"));
    // The callback is called without a check, so it must hold a function.
    connect(trash, &QToolButton::clicked, this, [onDelete] { onDelete(); });
    row->addWidget(trash);
    row->addWidget(new QLabel(QStringLiteral("›"), this));
    connect(this, &ListCard::tapped, this, &RoundCard::opened);
}

// The mode is fixed here: switching between trash button and checkbox takes a new row.
HistoryRow::HistoryRow(const ShootRound &round, bool selecting, bool selected, QWidget *parent)
    : GestureRow(new QWidget, parent)
{
    setObjectName(QStringLiteral("round-%1").arg(round.id));
    setFrameShape(QFrame::StyledPanel);
    setSwipeEnabled(!selecting);
    auto *row = new QHBoxLayout(content());
    row->addWidget(titleBlock(content(), round.name, {RoundRules::historyLine(round)}), 1);
    if (selecting) {
        auto *check = new QCheckBox(content());
        check->setObjectName(QStringLiteral("select"));
        check->setChecked(selected);
        // The box reports through the same signal as a tap on the row, so the receiver has one
        // path for toggling. clicked, unlike toggled, stays silent when code sets the state.
        connect(check, &QCheckBox::clicked, this, &HistoryRow::tapped);
        row->addWidget(check);
    } else {
        QToolButton *trash = trashButton(content(), QStringLiteral("Delete"));
        connect(trash, &QToolButton::clicked, this, &HistoryRow::deleteAsked);
        row->addWidget(trash);
    }
}
