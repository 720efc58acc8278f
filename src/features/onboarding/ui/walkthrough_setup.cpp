#include "features/onboarding/ui/walkthrough_setup.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/service_registry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

struct SetupStep
{
    QString title;
    bool done;
};

std::vector<SetupStep> setupSteps(ServiceRegistry &services)
{
    const std::optional<ArcherProfile> archer = services.get<ArcherRepository>().active();
    const QList<BowProfile> bows = services.get<ProfileRepository>().bows();
    const QList<ArrowProfile> arrows = services.get<ProfileRepository>().arrows();
    const bool profile = archer && !archer->style.trimmed().isEmpty() && !archer->location.trimmed().isEmpty();
    const bool bowChosen = archer && archer->activeBowId
                           && std::any_of(bows.begin(), bows.end(), [&](const BowProfile &b) { return b.id == archer->activeBowId; });
    const bool arrowChosen =
        archer && archer->activeArrowId
        && std::any_of(arrows.begin(), arrows.end(), [&](const ArrowProfile &a) { return a.id == archer->activeArrowId; });
    return {{QStringLiteral("Finish your profile"), profile},
            {QStringLiteral("Add your bow"), !bows.isEmpty()},
            {QStringLiteral("Add your arrows"), !arrows.isEmpty()},
            {QStringLiteral("Pick the bow and arrow you shoot"), bowChosen && arrowChosen}};
}

} // namespace

bool walkthroughSetupComplete(ServiceRegistry &services)
{
    const std::vector<SetupStep> steps = setupSteps(services);
    return std::all_of(steps.begin(), steps.end(), [](const SetupStep &step) { return step.done; });
}

QWidget *makeWalkthroughChecklist(ServiceRegistry &services)
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 8, 0, 0);
    for (const SetupStep &step : setupSteps(services))
        column->addWidget(profiles::mutedLabel((step.done ? QStringLiteral("✓  ") : QStringLiteral("○  ")) + step.title));
    return list;
}
