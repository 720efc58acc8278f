#include "widgets/placed_visibility.h"

#include <QEvent>
#include <QWidget>

namespace {

// Holds the visibility a part was given before it had a parent and applies it once
// the part is placed; then it goes.
class PendingVisibility final : public QObject
{
public:
    explicit PendingVisibility(QWidget *part) : QObject(part), _part(part) { part->installEventFilter(this); }

    void want(bool visible) { _visible = visible; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _part && event->type() == QEvent::ParentChange && _part->parentWidget()) {
            // The placing call (a layout's addWidget) settles the part's own show state
            // after this event: apply the wanted one once it has.
            _part->removeEventFilter(this);
            QMetaObject::invokeMethod(
                _part,
                [part = _part, visible = _visible] {
                    if (part->parentWidget())
                        part->setVisible(visible);
                },
                Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *_part;
    bool _visible = false;
};

} // namespace

void setVisibleInPage(QWidget *part, bool visible)
{
    if (part->parentWidget()) {
        part->setVisible(visible);
        return;
    }
    // Not findChild: without a meta-object of its own that would take any child for it.
    PendingVisibility *pending = nullptr;
    for (QObject *child : part->children())
        if (auto *found = dynamic_cast<PendingVisibility *>(child))
            pending = found;
    if (!pending)
        pending = new PendingVisibility(part);
    pending->want(visible);
    if (!visible)
        part->hide();
}
