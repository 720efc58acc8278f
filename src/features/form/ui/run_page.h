#pragma once

#include "features/tools/ui/common/tool_page.h"

#include <QPointer>

class Repository;
class ScreenRun;
struct FormNeeds;

// A tool page over a window-free run: rebuilt whenever the run, the archers or the page's
// store change. When the page goes, the run is let go to finish what it still waits for.
class RunPage : public ToolPage
{
    Q_OBJECT
public:
    using ToolPage::ToolPage;
    ~RunPage() override;

protected:
    // Follows `run` (made with this page as its parent), the archers of `needs` and `store`.
    void follow(ScreenRun *run, const FormNeeds &needs, Repository *store);

private:
    QPointer<ScreenRun> _followed;
};
