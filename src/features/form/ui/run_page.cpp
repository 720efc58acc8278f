/*
 * Ties a page's rebuilds to its run, the needed archers and an optional store, and on destruction
 * releases the run if it still exists.
 */
#include "features/form/ui/run_page.h"

#include "data/archer_repository.h"
#include "features/form/form_needs.h"
#include "features/form/screen_run.h"

RunPage::~RunPage()
{
    if (_followed)
        _followed->release();
}

void RunPage::follow(ScreenRun *run, const FormNeeds &needs, Repository *store)
{
    _followed = run;
    connect(run, &ScreenRun::changed, this, &RunPage::queueRebuild);
    if (needs.archers)
        watch(*needs.archers);
    if (store)
        watch(*store);
}
