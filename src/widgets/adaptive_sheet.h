#pragma once

#include <QDialog>
#include <QVariant>

#include <functional>
#include <optional>

// Layout breakpoint of the window width: navigation rail and dialogs at or above,
// bottom bar and bottom sheets below.
inline constexpr int wideWindowWidth = 840;

struct AdaptiveSheetOptions
{
    std::optional<QSize> constraints; // bottom-sheet form only
    bool isScrollControlled = false;  // bottom-sheet form only: may grow to the window height
    bool showDragHandle = false;
};

// The modal surface of showAdaptiveSheet; its content closes it with a value.
class AdaptiveSheet : public QDialog
{
    Q_OBJECT
public:
    AdaptiveSheet(QWidget *window, const AdaptiveSheetOptions &options);

    bool isBottomSheet() const { return _bottom; }
    void closeWith(const QVariant &value);
    const QVariant &value() const { return _value; }
    void setContent(QWidget *content);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QWidget *_window;
    AdaptiveSheetOptions _options;
    bool _bottom;
    QVariant _value;
};

// Opens `build`'s content modally: a bottom sheet in a window narrower than 840,
// else a dialog at most 560 wide and 85 % of the window high, kept 24 from its
// edges. Returns the value the content closed it with, nothing when dismissed.
std::optional<QVariant> showAdaptiveSheet(const std::function<QWidget *(AdaptiveSheet &)> &build, QWidget *context,
                                          const AdaptiveSheetOptions &options = {});
