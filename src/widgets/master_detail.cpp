/*
 * Shows a master widget alone or, from a set width up, beside a detail pane, and switches between
 * the two on resize. The pane's navigation stack exists just while the layout is wide, so that
 * pointer doubles as the record of the current form. Opening a detail reads it to choose between
 * the pane and the surrounding stack. Live instances sit in one shared list, through which a back
 * request finds the pane belonging to a given stack.
 */
#include "widgets/master_detail.h"

#include "widgets/drawn_icon.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/navigation_stack.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const paneRootProperty = "quivoraPaneRoot";

// Built on first use, so the list exists before the first widget registers itself.
std::vector<MasterDetail *> &registry()
{
    static std::vector<MasterDetail *> states;
    return states;
}

MasterDetail *nearestMasterDetail(QWidget *from)
{
    for (QWidget *w = from; w; w = w->parentWidget()) {
        if (auto *md = qobject_cast<MasterDetail *>(w))
            return md;
    }
    return nullptr;
}

// Whether the user has typed into an editable text field of `page` since it was
// filled (a field's own setText leaves it unmodified).
bool holdsTypedInput(const QWidget *page)
{
    const auto lines = page->findChildren<QLineEdit *>();
    if (std::any_of(lines.begin(), lines.end(), [](const QLineEdit *e) { return !e->isReadOnly() && e->isModified(); }))
        return true;
    const auto texts = page->findChildren<QTextEdit *>();
    if (std::any_of(texts.begin(), texts.end(),
                    [](const QTextEdit *e) { return !e->isReadOnly() && e->document()->isModified(); }))
        return true;
    // QPlainTextEdit does not derive from QTextEdit, so the search above misses it.
    const auto plains = page->findChildren<QPlainTextEdit *>();
    return std::any_of(plains.begin(), plains.end(),
                       [](const QPlainTextEdit *e) { return !e->isReadOnly() && e->document()->isModified(); });
}

} // namespace

MasterDetail::MasterDetail(QWidget *master, PageBuilder placeholderBuilder, QWidget *parent, int breakpoint,
                           int masterWidth)
    : QWidget(parent),
      _master(master),
      _placeholderBuilder(std::move(placeholderBuilder)),
      _breakpoint(breakpoint),
      _masterWidth(masterWidth),
      _row(new QHBoxLayout(this)),
      _divider(new QFrame(this))
{
    registry().push_back(this);
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(0);
    _divider->setFrameShape(QFrame::VLine);
    _divider->setFixedWidth(1);
    _divider->hide();
    _row->addWidget(_master, 1);
    _row->addWidget(_divider);
    // A switch to the wide form here emits layoutSwitched before a caller can connect, so the
    // starting form has to be read from isWide().
    applyWidth(width());
}

MasterDetail::~MasterDetail()
{
    auto &states = registry();
    states.erase(std::remove(states.begin(), states.end(), this), states.end());
}

const std::vector<MasterDetail *> &MasterDetail::live()
{
    return registry();
}

void MasterDetail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

void MasterDetail::applyWidth(int width)
{
    const bool wide = width >= _breakpoint;
    // With a breakpoint of 1000, going from 999 to 1000 switches, while 1000 to 1200 returns here
    // and keeps the open pages. Past this line a narrow width implies that _detail is set, which
    // the else branch relies on.
    if (wide == isWide())
        return;
    if (wide) {
        QWidget *placeholder = _placeholderBuilder ? _placeholderBuilder() : new QWidget;
        PaneRoot::mark(placeholder);
        _detail = new NavigationStack(placeholder, this);
        _master->setFixedWidth(_masterWidth);
        _row->setStretch(0, 0);
        _row->addWidget(_detail, 1);
        _divider->show();
    } else {
        // The pane's pages are dropped when the layout turns narrow, unless the user
        // has typed into them: then they go on as full pages above this one, as if
        // they had been opened narrow, and keep the focus. Focus in dropped pages
        // moves into the master, which is the page now shown.
        QWidget *focus = QApplication::focusWidget();
        // Read before any page moves, since changing a page's parent can take the focus from it.
        const bool focusInPane = focus && _detail->isAncestorOf(focus);
        if (movePagesOut()) {
            if (focusInPane)
                focus->setFocus(Qt::OtherFocusReason);
        } else if (focusInPane) {
            _master->setFocus(Qt::OtherFocusReason);
            if (QWidget *first = _master->focusWidget(); !first || !first->isVisible())
                _master->nextInFocusChain()->setFocus(Qt::OtherFocusReason);
        }
        _detail->hide();
        // Deletion waits for the event loop, but the pointer is cleared at once, so isWide()
        // already reports the narrow form when layoutSwitched is emitted.
        _detail->deleteLater();
        _detail = nullptr;
        // setFixedWidth set both limits, so both are lifted to let the master fill the row again.
        _master->setMinimumWidth(0);
        _master->setMaximumWidth(QWIDGETSIZE_MAX);
        _row->setStretch(0, 1);
        _divider->hide();
    }
    emit layoutSwitched(wide);
}

bool MasterDetail::movePagesOut()
{
    NavigationStack *outer = NavigationStack::of(this);
    QList<QWidget *> pages;
    // Index 0 is the placeholder, which stays behind. The pages are listed first because removing
    // them while counting would shift the indexes.
    for (int i = 1; i < _detail->count(); ++i)
        pages.append(_detail->widget(i));
    // One page with typed input moves them all, lowest first, which keeps their order. With just
    // the placeholder open the list is empty, none_of is true and nothing moves.
    if (!outer || std::none_of(pages.begin(), pages.end(), holdsTypedInput))
        return false;
    for (QWidget *page : pages) {
        _detail->removeWidget(page);
        outer->push(page);
    }
    return true;
}

bool openDetail(QWidget *from, QWidget *page)
{
    // The page opened from the keys' window takes them at its first field (else
    // its first control): "New course" leaves the keys in the course's name.
    const bool handKeysOn = from && FocusLanding::keysLostOrInside(from->window());
    // A narrow master-detail has no stack of its own, so the page goes on to the surrounding one.
    if (MasterDetail *md = nearestMasterDetail(from); md && md->detailStack()) {
        md->detailStack()->popToRoot();
        md->detailStack()->push(page);
        if (handKeysOn)
            FocusLanding::focusFirstControlSoon(page);
        return true;
    }
    if (NavigationStack *stack = NavigationStack::of(from)) {
        stack->push(page);
        if (handKeysOn)
            FocusLanding::focusFirstControlSoon(page);
        return true;
    }
    delete page;
    return false;
}

bool popOpenDetail(NavigationStack *stack)
{
    for (MasterDetail *md : MasterDetail::live()) {
        // isVisibleTo leaves out a master-detail on a page that is hidden within the stack, so
        // back does not close a detail the user cannot see.
        if (NavigationStack::of(md) != stack || !md->isVisibleTo(stack) || !md->detailStack())
            continue;
        if (md->detailStack()->requestPop())
            return true;
    }
    return false;
}

bool PaneRoot::isRoot(const QWidget *widget)
{
    // The mark counts for widgets inside the placeholder too, and an unset property reads as
    // false.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(paneRootProperty).toBool())
            return true;
    }
    return false;
}

void PaneRoot::mark(QWidget *page)
{
    page->setProperty(paneRootProperty, true);
}

PaneHint::PaneHint(const QIcon &icon, const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    // This stretch and the one at the end share the spare height, which centres the icon and text.
    layout->addStretch();
    auto *iconView = new IconView(icon, 48, this);
    auto *fade = new QGraphicsOpacityEffect(iconView);
    fade->setOpacity(0.5);
    iconView->setGraphicsEffect(fade);
    layout->addWidget(iconView, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto *textLabel = new QLabel(text, this);
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setWordWrap(true);
    textLabel->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(textLabel);
    layout->addStretch();
}
