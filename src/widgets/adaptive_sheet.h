#pragma once

#include "widgets/unsaved_input.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QPushButton;

// Layout breakpoint of the window width: navigation rail and dialogs at or above,
// bottom bar and bottom sheets below.
inline constexpr int wideWindowWidth = 840;

// The window a sheet opened from `context` takes its place and size from: the
// program's window around it, also when `context` sits in a sheet or a dialog.
QWidget *sheetHostWindow(QWidget *context);

struct AdaptiveSheetOptions
{
    std::optional<QSize> constraints; // bottom-sheet form only
    bool isScrollControlled = false;  // kept for callers: every sheet grows to its content, up to 85 %
    bool showDragHandle = false;
    // A press anywhere in the window outside the sheet dismisses it (for sheets that
    // hold nothing typed that a stray click could lose).
    bool dismissOnOutsidePress = false;
    // What is typed or chosen in it is input that a quit asks about, also without a
    // form's button row (a sheet with a Save row always holds input).
    bool holdsInput = false;
};

// The modal surface of openAdaptiveSheet; its content closes it with a value.
// It follows the program's window (the outermost one, also for a sheet opened
// from a sheet or a dialog): placed again whenever that window is resized or
// moved. It opens with the keys on its first control. A form in it (a Save row, or
// `holdsInput`) holds unsaved input once a field differs from what it showed on opening;
// any sheet once the user changed what a field of it took as typed text. Escape
// closes it, after the question a quit asks while it holds unsaved input.
class AdaptiveSheet : public QDialog, public UnsavedInput
{
    Q_OBJECT
public:
    AdaptiveSheet(QWidget *window, const AdaptiveSheetOptions &options);
    ~AdaptiveSheet() override;

    bool isBottomSheet() const { return _bottom; }
    void closeWith(const QVariant &value);
    const QVariant &value() const { return _value; }
    void setContent(QWidget *content);
    // The control that takes the keys when the sheet opens, in place of its first one.
    void setInitialFocus(QWidget *control) { _initialFocus = control; }

    // What opened the sheet, while it lives: the control that had the keys when it
    // opened, when that lies in the widget it was opened for; else that widget. It
    // takes the keys back when the sheet closes, and pages the content opens go
    // beside it.
    QWidget *opener() const { return _opener; }
    // Records the opener of a sheet opened for `context`, from where the keys are now.
    void recordOpener(QWidget *context);

    // The layer over the window that takes a press outside the sheet; none unless
    // `dismissOnOutsidePress`.
    QWidget *outsideLayer() const { return _outside; }

    // Content that is a form of its own (an UnsavedInput) answers for itself.
    bool hasUnsavedInput() const override;
    bool canSaveUnsavedInput() const override;
    // Presses the form's Save: true when that closed the sheet.
    bool saveUnsavedInput() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    bool answersForItself() const;
    // What answers for the sheet's input: its content when that is a form of its own.
    UnsavedInput *input();
    // Escape: closes the sheet, or asks first while it holds unsaved input.
    void escape();
    QPushButton *formSave() const;
    // The height the content asks for in a sheet `width` wide.
    int wantedHeight(int width) const;
    // Measures the sheet again when the content's layout changes.
    void watchContent();

    QPointer<QWidget> _window;
    QPointer<QWidget> _opener;
    QWidget *_outside = nullptr;
    QPointer<QWidget> _content;
    AdaptiveSheetOptions _options;
    bool _bottom;
    QVariant _value;
    QPointer<QWidget> _initialFocus;
    bool _measureQueued = false;
    // The fields' values when the sheet first showed.
    std::optional<QStringList> _opened;
    // The question about unsaved input an Escape opened, while it is open.
    QPointer<QDialog> _question;
};

// Opens `build`'s content modally, without blocking: a bottom sheet in a window
// narrower than 840, else a dialog at most 560 wide and 85 % of the window high,
// kept 24 from its edges. When it closes, `onClosed` gets the value the content
// closed it with, or nothing when dismissed. `context` is the receiver: once it
// is destroyed the sheet closes and `onClosed` is never called. The sheet deletes
// itself after closing.
AdaptiveSheet *openAdaptiveSheet(const std::function<QWidget *(AdaptiveSheet &)> &build, QWidget *context,
                                 std::function<void(const std::optional<QVariant> &)> onClosed,
                                 const AdaptiveSheetOptions &options = {});

// Calls `onFinished` with the dialog's result when `dialog` finishes, unless
// `context` has gone by then; a `context` destroyed while the dialog is open
// rejects it instead. The dialog deletes itself once finished; the keys go back
// to the control that opened it (or the one rebuilt in its place). The shared part
// of every non-blocking dialog and sheet of the program.
void whenDialogFinishes(QDialog *dialog, QObject *context, std::function<void(int result)> onFinished);

// Takes note of where the keys are now, around `opener`; the call it returns gives them
// back there once a dialog that is no QDialog of this program (a system picker) has closed:
// to the opener, or to the control built in its place while the dialog was open.
std::function<void()> keysBackAfterDialog(QWidget *opener);

// The blocking form of openAdaptiveSheet, kept for callers that hold nothing the
// sheet could outlive: it runs a local event loop until the sheet closes (or its
// context goes, which gives nothing). Prefer openAdaptiveSheet in widgets.
std::optional<QVariant> showAdaptiveSheet(const std::function<QWidget *(AdaptiveSheet &)> &build, QWidget *context,
                                          const AdaptiveSheetOptions &options = {});
