#pragma once

#include "features/tools/ui/common/tool_page.h"
#include "features/form/video/delay_replay.h"

// The delayed replay: this build has no camera path, so it says what the tool needs
// and lets the delay be chosen.
class DelayReplayScreen : public ToolPage
{
    Q_OBJECT
public:
    explicit DelayReplayScreen(QWidget *parent = nullptr);
    ~DelayReplayScreen() override;

    DelayReplay &replay() { return *_replay; }

protected:
    void buildBody(QVBoxLayout *column) override;

private:
    DelayReplay *_replay;
};
