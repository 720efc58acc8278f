#include "features/profiles/ui/stand_ins/later_pages.h"

#include "data/profile_repository.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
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

void openArrowBuilder(QWidget *context, const ArrowBuild &build,
                      std::function<void(const std::optional<ArrowBuild> &)> done)
{
    // The builder page hands nothing back until it lands; the form keeps its values.
    Q_UNUSED(build);
    Q_UNUSED(done);
    openDetail(context, new PlaceholderPage(QStringLiteral("Arrow builder"),
                                            QStringLiteral("Work out an arrow's weight, balance and FOC part by part.")));
}
