/*
 * Lays out an app bar above a body that the derived class fills, and replaces that body when a
 * watched repository changes. queueRebuild() folds a burst of signals into one later rebuild();
 * the first rebuild() makes the scroll area and the following ones refresh it. A derived class has
 * to start the first rebuild() itself, since the base constructor cannot reach its buildBody().
 */
#include "features/tools/ui/common/tool_page.h"

#include "data/repository.h"
#include "theme/ui/style_properties.h"
#include "widgets/rebuilt_part.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

ToolPage::ToolPage(BrandAppBar::Options bar, QWidget *parent) : QWidget(parent), _outer(new QVBoxLayout(this))
{
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    _outer->addWidget(new BrandAppBar(std::move(bar), this));
}

BrandAppBar::Options ToolPage::barOptions(const QString &title, const QString &icon, BarHelp help)
{
    BrandAppBar::Options bar;
    bar.title = title;
    bar.icon = icon;
    bar.showBackAtRoot = true;
    if (help == BarHelp::help || help == BarHelp::helpAndTutorial)
        bar.helpKey = title;
    if (help == BarHelp::tutorial || help == BarHelp::helpAndTutorial)
        bar.tutorialKey = title;
    return bar;
}

void ToolPage::watch(Repository &store)
{
    connect(&store, &Repository::changed, this, &ToolPage::queueRebuild);
}

void ToolPage::queueRebuild()
{
    if (_queued)
        return;
    _queued = true;
    // With `this` as context, the pending call is dropped if the page is deleted first.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void ToolPage::rebuild()
{
    // Cleared before the work starts, so a change signalled while the body is being built queues
    // another rebuild.
    _queued = false;
    if (_scroll) {
        _scroll->rebuildNow();
    } else {
        _scroll = new RebuiltBody([this] { return makeBody(); }, this);
        _outer->addWidget(_scroll, 1);
        // Shown and laid out now, so the next paint already has the body.
        _scroll->show();
        _outer->activate();
        bodyShown(_scroll);
    }
    // A newly made scroll area would otherwise cover the button.
    if (_fab)
        _fab->raise();
}

QWidget *ToolPage::makeBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("tool-body"));
    auto *column = new QVBoxLayout(body);
    // The deep bottom margin lets the last view scroll clear of the floating button.
    column->setContentsMargins(16, 12, 16, 88);
    column->setSpacing(10);
    buildBody(column);
    column->addStretch(1);
    return body;
}

QPushButton *ToolPage::setFloatingButton(const QString &text)
{
    if (text.isEmpty()) {
        if (_fab)
            _fab->hide();
        return _fab;
    }
    if (!_fab) {
        _fab = new QPushButton(this);
        _fab->setObjectName(QStringLiteral("fab"));
        setButtonVariant(_fab, "fab");
        _fab->setCursor(Qt::PointingHandCursor);
    }
    _fab->setText(text);
    _fab->adjustSize();
    _fab->show();
    _fab->raise();
    placeFab();
    return _fab;
}

void ToolPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

void ToolPage::placeFab()
{
    if (!_fab)
        return;
    _fab->adjustSize();
    // Keeps 16 px to the right and bottom: on a page 400 wide, a 120 wide button lands at x = 264.
    _fab->move(width() - _fab->width() - 16, height() - _fab->height() - 16);
}
