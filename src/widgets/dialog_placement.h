#pragma once

#include <QObject>
#include <QRect>

class QMenu;
class QWidget;

// Every dialog opens inside the program's window: centred over the window it was
// opened from (a sheet, say), then moved, and made smaller where its content allows,
// until it lies wholly inside the program's window, the window system's frame
// included. Sheets place themselves. Menus, too, open inside the program's window.
// Installed, it does so for the whole application.
// One per application, alive as long as its parent.
class DialogPlacement : public QObject
{
    Q_OBJECT
public:
    explicit DialogPlacement(QObject *parent = nullptr);
    ~DialogPlacement() override;

    // Where `dialog` (its own area, in screen coordinates) goes when it opens over
    // `from` (the window it was opened from), inside `room` (the program's window
    // less the frame the window system puts round the dialog).
    static QRect placeInside(QRect dialog, QSize minimum, QRect from, QRect room);
    // Moves `dialog`, about to show, to its place inside the program's window.
    static void place(QWidget *dialog);
    // Moves `menu`, about to show, inside the program's window where it fits.
    static void placeMenu(QMenu *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
