#include "app/app_shell.h"

#include "app/back_keys.h"
#include "app/placeholder_pages.h"
#include "app/section_icons.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/edge_scroll.h"
#include "widgets/form_controls.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/keyboard/tab_order.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int maxContentWidth = 1100;

} // namespace

OfflineBanner::OfflineBanner(QWidget *parent)
    : QWidget(parent),
      _text(new QLabel(QStringLiteral("Offline -- coaching and photo auto-detect use on-device fallbacks, and sync "
                                      "waits until you're back online."),
                       this)),
      _animation(new QPropertyAnimation(this, "maximumHeight", this))
{
    useErrorContainer(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 12, 6);
    row->setSpacing(6);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(14, 14));
    row->addWidget(icon, 0, Qt::AlignTop);
    _text->setWordWrap(true);
    QFont small = _text->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    _text->setFont(small);
    row->addWidget(_text, 1);
    _animation->setDuration(animationMs);
    setMaximumHeight(0);
    setAccessibleName(QStringLiteral("Offline"));
}

int OfflineBanner::fullHeight() const
{
    return std::max(layout()->heightForWidth(std::max(width(), 200)), layout()->sizeHint().height());
}

void OfflineBanner::setOffline(bool offline)
{
    if (offline == _offline)
        return;
    _offline = offline;
    _animation->stop();
    _animation->setStartValue(maximumHeight());
    _animation->setEndValue(offline ? fullHeight() : 0);
    _animation->start();
}

SectionNavigation::SectionNavigation(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), _group(new QButtonGroup(this))
{
    setProperty("role", QStringLiteral("navigationBar"));
    // Beside the pages: the keys come here only by Tab or a click, never as a fallback.
    FocusLanding::reachOnlyByHand(this);
    setAttribute(Qt::WA_StyledBackground);
    QBoxLayout *layout = orientation == Qt::Vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(this))
                                                     : static_cast<QBoxLayout *>(new QHBoxLayout(this));
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(orientation == Qt::Vertical ? 12 : 0);
    for (int i = 0; i < AppShell::sectionCount; ++i) {
        auto *button = new QToolButton(this);
        button->setText(AppShell::sectionLabel(i));
        // Outline while unselected, filled while selected (checked).
        button->setIcon(sectionIcon(i));
        button->setIconSize(QSize(24, 24));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Labels always show in full, also with the bar's wide padding.
        const int labelWidth = button->fontMetrics().horizontalAdvance(button->text()) + 44;
        button->setMinimumSize(std::max(72, labelWidth), 48);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        _group->addButton(button, i);
        layout->addWidget(button);
    }
    if (orientation == Qt::Vertical)
        layout->addStretch();
    _group->button(0)->setChecked(true);
    connect(_group, &QButtonGroup::idClicked, this, &SectionNavigation::chosen);
}

void SectionNavigation::setCurrent(int index)
{
    _group->button(index)->setChecked(true);
}

QWidget *SectionNavigation::destination(int index) const
{
    return _group->button(index);
}

QString AppShell::sectionLabel(int index)
{
    static const std::array<QString, sectionCount> labels = {
        QStringLiteral("Home"), QStringLiteral("Coaching"), QStringLiteral("Score"), QStringLiteral("Tools"),
        QStringLiteral("Profile")};
    return labels.at(std::size_t(index));
}

void AppShell::setTopBanner(QWidget *banner)
{
    _column->insertWidget(0, banner);
}

AppShell::AppShell(RootBuilders roots, QWidget *parent)
    : QWidget(parent),
      _sections(new QStackedWidget),
      _offline(new OfflineBanner),
      _rail(new SectionNavigation(Qt::Vertical, this)),
      _divider(new QFrame(this)),
      _bottomBar(new SectionNavigation(Qt::Horizontal, this))
{
    setAccessibleName(QStringLiteral("app shell"));

    for (int i = 0; i < sectionCount; ++i) {
        QWidget *root = roots[std::size_t(i)] ? roots[std::size_t(i)]() : makeSectionPlaceholder(i);
        _stacks[std::size_t(i)] = new NavigationStack(root, _sections);
        _sections->addWidget(_stacks[std::size_t(i)]);
    }
    // A section brought to the front from inside it (a form showing its problem) is
    // the section chosen: the rail and the bottom bar follow.
    connect(_sections, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index != _index)
            select(index, false);
    });

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(_offline);
    columnLayout->addWidget(_sections, 1);
    _column = columnLayout;
    _edge = new EdgeScroll(column, maxContentWidth, this);

    _divider->setFrameShape(QFrame::VLine);
    _divider->setFixedWidth(1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_rail);
    row->addWidget(_divider);
    row->addWidget(_edge, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(row, 1);
    outer->addWidget(_bottomBar);

    connect(_rail, &SectionNavigation::chosen, this, [this](int i) { select(i, true); });
    connect(_bottomBar, &SectionNavigation::chosen, this, [this](int i) { select(i, true); });
    // Ctrl+1..5 as shortcuts of the shell too; the keyboard hook below also sees
    // them while the focus is in a text field or a dialog is open.
    for (int i = 0; i < sectionCount; ++i) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, i] { selectByKeys(i); });
    }
    qApp->installEventFilter(this);
    applyWidth(width());
    reclaimFocus();
}

AppShell::~AppShell()
{
    qApp->removeEventFilter(this);
}

void AppShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window activated with no control chosen gives the keys to the first of its
    // chain, the rail: the page's first control is chosen before.
    QWidget *chosen = window()->focusWidget();
    if (!chosen || (!FocusLanding::isControl(chosen) && (chosen == window() || isAncestorOf(chosen)))) {
        // A page with no control holds them itself until it has one.
        QWidget *control = firstControlOfPage();
        (control ? control : currentStack())->setFocus(Qt::OtherFocusReason);
    }
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth(width());
}

void AppShell::applyWidth(int width)
{
    const bool wide = width >= wideWindowWidth;
    if (_layoutKnown && wide == _wide)
        return;
    // A destination of the bar about to hide hands the focus to its twin.
    QWidget *focus = QApplication::focusWidget();
    SectionNavigation *leaving = wide ? _bottomBar : _rail;
    SectionNavigation *coming = wide ? _rail : _bottomBar;
    int focusedDestination = -1;
    for (int i = 0; i < sectionCount && _layoutKnown; ++i) {
        if (focus && focus == leaving->destination(i))
            focusedDestination = i;
    }
    _layoutKnown = true;
    _wide = wide;
    // The bar coming shows and takes the keys before the one leaving hides.
    coming->setVisible(true);
    if (focusedDestination >= 0)
        coming->destination(focusedDestination)->setFocus(Qt::OtherFocusReason);
    leaving->setVisible(false);
    _divider->setVisible(wide);
    _edge->setActive(wide);
    if (focusedDestination < 0 && focus && _layoutKnown && isAncestorOf(focus))
        reclaimFocus();
}

void AppShell::select(int index, bool reselectPops)
{
    if (index < 0 || index >= sectionCount)
        return;
    if (index == _index) {
        if (reselectPops) {
            currentStack()->popToRoot();
            reclaimFocus();
        }
        return;
    }
    // Keys in the section leaving move with it, before it hides: held by the section
    // itself (its page has no control), Qt would throw them to the rail; on a control,
    // it would hand them to the first control of the section coming, be it one that
    // ends something. The section coming holds them until its page's landing places them.
    if (QWidget *focus = QApplication::focusWidget();
        focus && (focus == currentStack() || currentStack()->isAncestorOf(focus)))
        stack(index)->setFocus(Qt::OtherFocusReason);
    _index = index;
    _sections->setCurrentIndex(index);
    _rail->setCurrent(index);
    _bottomBar->setCurrent(index);
    reclaimFocus();
}

void AppShell::selectByKeys(int index)
{
    select(index, false);
    // The keys follow into the page shown, from wherever they were (a section's
    // button, the page left): onto the control last used there, else its first;
    // never onto one that ends something (Sign out, a Delete).
    QTimer::singleShot(0, this, [this] {
        QWidget *focus = QApplication::focusWidget();
        QWidget *page = currentStack()->top();
        if (!isVisible() || (focus && focus->window() != window()) || !page
            || (FocusLanding::isControl(focus) && page->isAncestorOf(focus) && focus->isVisible()
                && !DestructiveControls::isDestructive(focus)))
            return;
        QWidget *last = page->focusWidget();
        if (last && last->isVisible() && last->isEnabled() && FocusLanding::isControl(last)
            && !DestructiveControls::isDestructive(last))
            last->setFocus(Qt::ShortcutFocusReason);
        else if (QWidget *control = firstControlOfPage())
            control->setFocus(Qt::ShortcutFocusReason);
    });
}

void AppShell::back()
{
    if (!popOpenDetail(currentStack()))
        currentStack()->requestPop();
    reclaimFocus();
}

void AppShell::systemBack()
{
    if (currentStack()->requestPop())
        return;
    if (_index != Home)
        select(Home);
}

void AppShell::setOffline(bool offline)
{
    _offline->setOffline(offline);
}

void AppShell::reclaimFocus()
{
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        // Keep the focus where the user is (a rail button pressed with Space, a
        // field typed in); only focus lost with a hidden page, or left on no
        // control, moves: into the page now shown, or to its section's button when
        // that page takes no focus. Never onto the window or a frame of the page.
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus->window() != window())
            return; // a sheet or another window has the keys
        if (FocusLanding::isControl(focus) && focus->isVisible() && isAncestorOf(focus))
            return;
        if (QWidget *control = firstControlOfPage())
            control->setFocus(Qt::OtherFocusReason);
    });
}

QWidget *AppShell::firstControlOfPage() const
{
    if (QWidget *page = currentStack()->top()) {
        // The first control in the order of the screen, not the first field further
        // down, and not one that ends something.
        TabOrder::followLayout(window());
        if (QWidget *control = DestructiveControls::firstSafeControl(page))
            return control;
    }
    // A page with no control: the keys stay where they are, never thrown to the rail.
    return nullptr;
}

bool AppShell::rootStackCanPop() const
{
    if (modalLayerOpen())
        return true;
    const NavigationStack *root = NavigationStack::of(this);
    return root && root->canPop();
}

bool AppShell::handleKey(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat() || !isVisible())
        return false;
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrlOnly = mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier)
                          && !mods.testFlag(Qt::MetaModifier);
    if (ctrlOnly && event.key() >= Qt::Key_1 && event.key() <= Qt::Key_5) {
        selectByKeys(event.key() - Qt::Key_1);
        return true;
    }
    if (!isBackKey(event))
        return false;
    // Pages and dialogs above the shell close themselves; text fields keep their keys.
    if (rootStackCanPop() || focusInEditableText())
        return false;
    back();
    return true;
}

bool AppShell::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::KeyPress)
        return handleKey(*static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton
        && isAncestorOf(static_cast<QWidget *>(watched)) && !rootStackCanPop()) {
        systemBack();
        return true;
    }
    return false;
}
