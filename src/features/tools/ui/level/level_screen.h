#pragma once

#include "features/tools/level/level_tool.h"
#include "features/tools/ui/common/tool_page.h"
#include "platform/keep_awake.h"
#include "support/timer_scheduler.h"

#include <QPointer>

// The bubble level: roll and pitch from the tilt sensor, zeroed per phone position.
// Keeps the display on.
class LevelScreen : public ToolPage, private KeepAwakeMixin
{
    Q_OBJECT
public:
    // The screen owns the tool and, when given, the timers it runs on.
    explicit LevelScreen(std::unique_ptr<LevelTool> tool, std::unique_ptr<TimerScheduler> timers = nullptr,
                         QWidget *parent = nullptr);
    ~LevelScreen() override;

    LevelTool &tool() { return *_tool; }

protected:
    void buildBody(QVBoxLayout *column) override;
    void hideEvent(QHideEvent *event) override;

private:
    void dropMessage();

    std::unique_ptr<TimerScheduler> _timers;
    std::unique_ptr<LevelTool> _tool;
    // The level's own message, gone with the page: it speaks of this page only.
    QPointer<QWidget> _message;
};

// The round bubble of the level.
class LevelBubble : public QWidget
{
    Q_OBJECT
public:
    LevelBubble(double roll, double pitch, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {320, 320}; }
    // The bubble's centre in widget coordinates.
    QPointF bubbleCentre() const;
    bool isLevel() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _roll;
    double _pitch;
};
