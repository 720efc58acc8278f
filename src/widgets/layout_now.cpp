#include "widgets/layout_now.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>

namespace {

bool layoutPlaces(const QLayout *layout, const QWidget *part)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == part || (item->layout() && layoutPlaces(item->layout(), part)))
            return true;
    }
    return false;
}

// Shows the parts a layout placed in a shown widget, as the event loop would on its
// next turn; parts hidden on purpose stay hidden.
void showPlacedParts(QWidget *widget)
{
    for (QObject *child : widget->children()) {
        auto *part = qobject_cast<QWidget *>(child);
        if (!part || part->isWindow())
            continue;
        if (part->isHidden() && !part->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->layout()
            && layoutPlaces(widget->layout(), part))
            part->show();
        if (part->isVisible())
            showPlacedParts(part);
    }
}

// Each layout measures its parts after their own layouts are up to date.
void activateInnermostFirst(QWidget *widget)
{
    for (QObject *child : widget->children())
        if (auto *part = qobject_cast<QWidget *>(child); part && !part->isWindow() && !part->isHidden())
            activateInnermostFirst(part);
    if (QLayout *layout = widget->layout())
        layout->activate();
}

} // namespace

void layOutPageNow(QScrollArea *scroll)
{
    QWidget *page = scroll->widget();
    if (!page || !scroll->isVisible())
        return;
    showPlacedParts(page);
    activateInnermostFirst(page);
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll, &request);
}
