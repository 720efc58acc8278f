/*
 * Builds the arrow builder page around the given build and pushes it on the navigation stack found
 * from the context, or opens it as a detail page when there is none.
 */
#include "features/profiles/ui/stand_ins/later_pages.h"

#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

void openArrowBuilder(QWidget *context, ServiceRegistry &services, const ArrowBuild &build,
                      std::function<void(const std::optional<ArrowBuild> &)> done)
{
    auto *page = new ArrowBuildScreen(services, std::nullopt, build, true);
    page->setOnUse([done](const ArrowBuild &result) { done(result); });
    if (NavigationStack *stack = NavigationStack::of(context))
        stack->push(page);
    else
        openDetail(context, page);
}
