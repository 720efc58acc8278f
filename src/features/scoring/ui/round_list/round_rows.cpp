#include "features/scoring/ui/round_list/round_rows.h"

#include "features/scoring/rounds/round_rules.h"
#include "widgets/form_controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget *titleBlock(QWidget *parent, const QString &title, const QStringList &lines)
{
    auto *block = new QWidget(parent);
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
    for (const QString &line : lines) {
        auto *label = new QLabel(line, block);
        label->setObjectName(QStringLiteral("cardSubtitle"));
        label->setWordWrap(true);
        label->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(label);
    }
    return block;
}

QToolButton *trashButton(QWidget *parent, const QString &tooltip)
{
    auto *trash = new QToolButton(parent);
    trash->setObjectName(QStringLiteral("trash"));
    trash->setText(QStringLiteral("✕"));
    trash->setToolTip(tooltip);
    trash->setAutoRaise(true);
    QPalette pal = trash->palette();
    pal.setColor(QPalette::ButtonText, errorColor(pal));
    trash->setPalette(pal);
    return trash;
}

} // namespace

ListCard::ListCard(const QString &title, const QString &subtitle, const QString &trailingText, QWidget *trailing,
                   QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->addWidget(titleBlock(this, title, subtitle.isEmpty() ? QStringList() : QStringList{subtitle}), 1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing);
    }
    if (!trailingText.isEmpty())
        row->addWidget(new QLabel(trailingText, this));
}

void ListCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

RoundCard::RoundCard(const ShootRound &round, const std::optional<Course> &course, std::function<void()> onDelete,
                     QWidget *parent)
    : ListCard(QString(), QString(), QString(), nullptr, parent)
{
    setObjectName(QStringLiteral("roundCard-%1").arg(round.id));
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
    connect(trash, &QToolButton::clicked, this, [onDelete] { onDelete(); });
    row->addWidget(trash);
    row->addWidget(new QLabel(QStringLiteral("›"), this));
    connect(this, &ListCard::tapped, this, &RoundCard::opened);
}

HistoryRow::HistoryRow(const ShootRound &round, bool selecting, bool selected, QWidget *parent)
    : QFrame(parent), _selecting(selecting)
{
    setObjectName(QStringLiteral("round-%1").arg(round.id));
    setFrameShape(QFrame::StyledPanel);
    _hold.setSingleShot(true);
    _hold.setInterval(longPressMs);
    connect(&_hold, &QTimer::timeout, this, [this] {
        _held = true;
        emit longPressed();
    });
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _content = new QWidget(this);
    _content->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(_content);
    row->addWidget(titleBlock(_content, round.name, {RoundRules::historyLine(round)}), 1);
    if (selecting) {
        auto *check = new QCheckBox(_content);
        check->setObjectName(QStringLiteral("select"));
        check->setChecked(selected);
        connect(check, &QCheckBox::clicked, this, &HistoryRow::tapped);
        row->addWidget(check);
    } else {
        QToolButton *trash = trashButton(_content, QStringLiteral("Delete"));
        connect(trash, &QToolButton::clicked, this, &HistoryRow::deleteAsked);
        row->addWidget(trash);
    }
    outer->addWidget(_content);
}

void HistoryRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _pressAt = event->position();
    _dragX = 0;
    _held = false;
    _hold.start();
}

void HistoryRow::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressAt)
        return;
    const QPointF delta = event->position() - *_pressAt;
    if (delta.manhattanLength() > 8)
        _hold.stop();
    if (_selecting)
        return;
    _dragX = std::min(0.0, delta.x());
    _content->move(int(_dragX), 0);
    update();
}

void HistoryRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_pressAt || event->button() != Qt::LeftButton)
        return;
    _hold.stop();
    const bool swipe = !_selecting && -_dragX >= swipeThreshold;
    const bool tap = !_held && std::abs(_dragX) < 8 && rect().contains(event->position().toPoint());
    _pressAt.reset();
    _dragX = 0;
    _content->move(0, 0);
    update();
    if (swipe)
        emit swiped();
    else if (tap)
        emit tapped();
}

void HistoryRow::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (_dragX >= 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), errorContainerColor(palette()));
    p.setPen(onErrorContainerColor(palette()));
    p.drawText(rect().adjusted(0, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("✕"));
}
