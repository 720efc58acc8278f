#include "widgets/rebuilt_part.h"

#include "widgets/expand_tile.h"
#include "widgets/expandable_section.h"
#include "widgets/kept_widgets.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/keyboard/focus_memory.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QString sectionKey(const ExpandableSection *section)
{
    return section->objectName().isEmpty() ? section->tile()->text() : section->objectName();
}

} // namespace

QStringList openSections(const QWidget *root)
{
    QStringList open;
    if (root)
        for (const ExpandableSection *section : root->findChildren<ExpandableSection *>())
            if (section->isExpanded())
                open << sectionKey(section);
    return open;
}

void reopenSections(QWidget *root, const QStringList &open)
{
    for (ExpandableSection *section : root->findChildren<ExpandableSection *>())
        if (open.contains(sectionKey(section)))
            section->setExpanded(true);
}

RebuiltPart::RebuiltPart(std::function<QWidget *()> build, QWidget *parent)
    : QWidget(parent), _build(std::move(build)), _column(new QVBoxLayout(this)), _soon(this, [this] { rebuildNow(); })
{
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    rebuildNow();
}

void RebuiltPart::rebuildNow()
{
    QWidget *const old = _content;
    // The window's own focus, also while a sheet over it has the keys: they come back
    // to the control built in its place.
    const FocusMemory keys = old ? FocusMemory::of(window()->focusWidget(), old) : FocusMemory();
    const QStringList open = openSections(old);
    QWidget *const fresh = _build();
    reopenSections(fresh, open);
    if (old)
        _column->removeWidget(old);
    _column->addWidget(fresh);
    // Shown and laid out in the old one's place before it goes, so that the keys move
    // straight to their place in it (or, when it has no control like theirs, to the
    // one nearest to where they were).
    fresh->show();
    _column->activate();
    _content = fresh;
    // A build with no control for them (a step that only shows) leaves them to the
    // page, as the old one goes.
    if (!keys.isEmpty() && FocusLanding::firstControl(fresh))
        keys.restore(fresh, old);
    if (old)
        retire(old);
}

RebuiltBody::RebuiltBody(std::function<QWidget *()> build, QWidget *parent)
    : QScrollArea(parent), _part(new RebuiltPart(std::move(build))), _soon(this, [this] { rebuildNow(); })
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setWidget(_part);
}

void RebuiltBody::rebuildNow()
{
    const int at = verticalScrollBar()->value();
    _part->rebuildNow();
    // The scroll range follows the new build's height before the place is given back:
    // a build as tall as the old one shows the same part of the page.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    verticalScrollBar()->setValue(at);
}
