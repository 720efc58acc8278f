#include "features/profiles/ui/stand_ins/later_pages.h"

#include "data/profile_repository.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "support/service_registry.h"
#include "widgets/form_controls.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"
#include "widgets/master_detail.h"
#include "widgets/placeholder_page.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace profiles;

QWidget *makeClubDirectoryScreen(ServiceRegistry &services)
{
    return PageBuilders::of(services).makeClubDirectory();
}

QWidget *makeFeedbackScreen()
{
    return new PlaceholderPage(QStringLiteral("Send feedback"),
                               QStringLiteral("The feedback form: bug reports, questions or anything else."));
}

void showClubDetails(QWidget *context, const ClubEntry &club)
{
    showMessageBar(context, club.location.isEmpty() ? club.name : club.name + QStringLiteral(" · ") + club.location);
}

void showWalkthrough(QWidget *context)
{
    NavigationStack *root = NavigationStack::of(context);
    while (root && NavigationStack::of(root))
        root = NavigationStack::of(root);
    auto *page = new PlaceholderPage(QStringLiteral("Take the app tour"),
                                     QStringLiteral("A short walk through scoring, sight tapes, tuning and the form check."));
    if (root)
        root->push(page);
    else
        openDetail(context, page);
}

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
