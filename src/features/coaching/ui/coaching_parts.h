#pragma once

#include "features/tools/ui/tool_parts.h"
#include "theme/scheme_role.h"
#include "widgets/brand_app_bar.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class Clock;
class RebuiltBody;
class ServiceRegistry;

// Pieces the coaching pages share: tappable cards and rows, the "Tutorial" button
// and the page frame.
namespace coaching_parts {

// A card the user taps (click, Enter or Space) to open something.
class TapCard : public QFrame
{
    Q_OBJECT
public:
    explicit TapCard(std::function<void()> onTap, QWidget *parent = nullptr);
    QVBoxLayout *column() const { return _column; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> _onTap;
    QVBoxLayout *_column;
};

// A card with a title row (the title, optional extras, a chevron) and a subtitle.
TapCard *entryCard(const QString &title, const QString &subtitle, std::function<void()> onTap,
                   QList<QWidget *> extras = {});
// A title row: the title in semi-bold, the extras, and a chevron when asked.
QWidget *titleRow(const QString &title, QList<QWidget *> extras, bool chevron, const QString &icon = {});

// The "Tutorial" text button that opens the tutorial of `key` from its own page.
QPushButton *tutorialButton(const QString &key);

// One dense row of a list: an optional leading icon, title, subtitle and trailing views.
struct RowOptions
{
    QString icon;
    std::optional<SchemeRole> iconColor;
    QString title;
    QString subtitle;
    QList<QWidget *> trailing;
    std::function<void()> onTap;
};
QWidget *denseRow(const RowOptions &options);
// Brings a row made by denseRow up to date in place: its icon colour, title, subtitle
// and tap; its icon and trailing views stay as they were made.
void updateDenseRow(QWidget *row, const RowOptions &options);

using tool_parts::errorText;
using tool_parts::text;
// A thin bar of done out of total (empty for a total of 0).
QProgressBar *doneBar(qsizetype done, qsizetype total);
QLabel *boldText(const QString &content, double scale = 1.0);
QPushButton *textButton(const QString &label, const QString &icon = {});

// The frame of a coaching page: the tool pages' app bar over one scrolling column.
using tool_parts::PageFrame;
using tool_parts::makePage;

// A "Refresh" action for the app bar that also answers F5 on `page`.
QWidget *refreshAction(QWidget *page, std::function<void()> refresh);

} // namespace coaching_parts

namespace coaching_parts {

// A scrolling column whose content is rebuilt as a whole, keeping the scroll
// position and the keys (a RebuiltBody); the old content is deleted once control
// returns to the event loop (it may hold the button whose click asked for the rebuild).
class RebuildArea : public QWidget
{
    Q_OBJECT
public:
    explicit RebuildArea(QWidget *parent = nullptr);
    void rebuild(const std::function<void(QVBoxLayout *column)> &fill);
    QScrollArea *scroll() const;
    QWidget *content() const;

private:
    QWidget *makeContent() const;

    RebuiltBody *_body;
    // The fill of the rebuild under way, while it runs.
    const std::function<void(QVBoxLayout *)> *_fill = nullptr;
};

// Empties `layout`; its widgets are deleted once control returns to the event loop.
using tool_parts::clear;

// The clock of the registry, else the system clock.
const Clock &clockOf(const ServiceRegistry &registry);

} // namespace coaching_parts
