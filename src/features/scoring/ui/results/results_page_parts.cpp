#include "features/scoring/ui/results/results_page_parts.h"

#include "widgets/navigation_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

ResultsAppBar::ResultsAppBar(const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    auto *back = new QToolButton(this);
    back->setText(QStringLiteral("\u2190"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QToolButton::clicked, this, [this] { closeResultsPage(this); });
    row->addWidget(back);
    _title = new QLabel(title, this);
    QFont f = _title->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    _title->setFont(f);
    _title->setObjectName(QStringLiteral("title"));
    row->addWidget(_title, 1);
}

void ResultsAppBar::setTitle(const QString &title)
{
    _title->setText(title);
}

QString ResultsAppBar::title() const
{
    return _title->text();
}

QToolButton *ResultsAppBar::addAction(const QString &text, const QString &tooltip, std::function<void()> run)
{
    auto *button = new QToolButton(this);
    button->setText(text);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    connect(button, &QToolButton::clicked, this, [run = std::move(run)] { run(); });
    layout()->addWidget(button);
    return button;
}

QMenu *ResultsAppBar::addMenu(const QString &text, const QString &tooltip)
{
    auto *button = new QToolButton(this);
    button->setText(text);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    button->setMenu(menu);
    layout()->addWidget(button);
    return menu;
}

QFrame *makeResultsCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setProperty("role", QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    return card;
}

QLabel *makeMutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

ChoiceRow::ChoiceRow(const QStringList &labels, int checked, const QString &variant, QWidget *parent)
    : QWidget(parent), _current(checked)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(variant == QLatin1String("segment") ? 0 : 6);
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QPushButton(labels[i], this);
        button->setCheckable(true);
        button->setChecked(i == checked);
        button->setProperty("variant", variant);
        connect(button, &QPushButton::clicked, this, [this, i] {
            setCurrent(i);
            emit chosen(i);
        });
        _buttons.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
}

void ChoiceRow::setCurrent(int index)
{
    _current = index;
    for (int i = 0; i < _buttons.size(); ++i)
        _buttons[i]->setChecked(i == index);
}

void pushResultsPage(QWidget *from, QWidget *page)
{
    if (NavigationStack *stack = NavigationStack::of(from)) {
        stack->push(page);
        return;
    }
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
}

void closeResultsPage(QWidget *widget)
{
    NavigationStack *stack = NavigationStack::of(widget);
    if (stack && stack->canPop())
        stack->pop();
}

void clearResultsLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearResultsLayout(inner);
        }
        delete item;
    }
}
