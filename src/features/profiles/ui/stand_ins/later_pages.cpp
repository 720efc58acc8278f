#include "features/profiles/ui/stand_ins/later_pages.h"

#include "cloud/club_repository.h"
#include "data/profile_repository.h"
#include "features/clubs/ui/club_details_sheet.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "features/support/ui/feedback_screen.h"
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

QWidget *makeFeedbackScreen(ServiceRegistry &services)
{
    return new FeedbackScreen(services);
}

void showClubDetails(QWidget *context, ServiceRegistry &services, const ClubEntry &club)
{
    if (auto *directory = services.find<ClubRepository>()) {
        for (const ArcheryClub &entry : directory->clubs()) {
            if (entry.id == club.id) {
                showClubDetailsSheet(context, services, entry);
                return;
            }
        }
    }
    showMessageBar(context, club.location.isEmpty() ? club.name : club.name + QStringLiteral(" · ") + club.location);
}

void showWalkthrough(QWidget *context, ServiceRegistry &services)
{
    WalkthroughScreen::show(context, services);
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
