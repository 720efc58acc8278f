#include "widgets/dialog_placement.h"

#include "widgets/adaptive_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMargins>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace {

// `start` moved as little as it takes to lie in [low, high - length]; at `low`
// when the length does not fit.
int clampInto(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}

} // namespace

DialogPlacement::DialogPlacement(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

DialogPlacement::~DialogPlacement()
{
    qApp->removeEventFilter(this);
}

QRect DialogPlacement::placeInside(QRect dialog, QSize minimum, QRect from, QRect room)
{
    const QSize size = dialog.size().boundedTo(room.size()).expandedTo(minimum);
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(from.center());
    placed.moveLeft(clampInto(placed.left(), size.width(), room.left(), room.left() + room.width()));
    placed.moveTop(clampInto(placed.top(), size.height(), room.top(), room.top() + room.height()));
    return placed;
}

void DialogPlacement::place(QWidget *dialog)
{
    QWidget *host = sheetHostWindow(dialog);
    if (!host || host == dialog || !host->isVisible())
        return;
    // The frame the window system puts round the program's window goes round the
    // dialog too (none in a window without a frame, and none under no window system).
    QMargins frame;
    if (!dialog->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const QRect outer = host->frameGeometry();
        const QRect inner = host->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const QRect room = host->geometry() - frame;
    const QWidget *from = dialog->parentWidget() ? dialog->parentWidget()->window() : host;
    // Centred over the window it came from, unless it was placed already.
    const QRect over = dialog->testAttribute(Qt::WA_Moved) ? dialog->geometry() : from->geometry();
    const QSize minimum = dialog->minimumSize().expandedTo(dialog->minimumSizeHint());
    const QRect placed = placeInside(dialog->geometry(), minimum, over, room);
    if (placed != dialog->geometry() || !dialog->testAttribute(Qt::WA_Moved))
        dialog->setGeometry(placed);
}

void DialogPlacement::placeMenu(QMenu *menu)
{
    QWidget *host = sheetHostWindow(menu);
    if (!host || host == menu || !host->isVisible())
        return;
    // Moved only as far as it takes, and only along a side it fits on: a menu wider
    // than the window stays where its button put it.
    const QRect room = host->geometry();
    QRect placed = menu->geometry();
    if (placed.width() <= room.width())
        placed.moveLeft(clampInto(placed.left(), placed.width(), room.left(), room.left() + room.width()));
    if (placed.height() <= room.height())
        placed.moveTop(clampInto(placed.top(), placed.height(), room.top(), room.top() + room.height()));
    if (placed != menu->geometry())
        menu->setGeometry(placed);
}

bool DialogPlacement::eventFilter(QObject *watched, QEvent *event)
{
    // Before the dialog's own handling of its first showing, which would centre it
    // over its parent only: once moved here, Qt leaves it where it is.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow() && !qobject_cast<AdaptiveSheet *>(dialog) && !event->spontaneous())
            place(dialog);
        // A menu opens inside the window too (the window system only keeps it on the screen).
        if (auto *menu = qobject_cast<QMenu *>(watched); menu && menu->isWindow() && !event->spontaneous())
            placeMenu(menu);
    }
    return QObject::eventFilter(watched, event);
}
