/*
 * Connects the photo plot, live share and course editor pages to the registry, and supplies the
 * round share repository they can draw on.
 */
#include "features/scoring/ui/photo_plot/scoring_photo_pages.h"

#include "cloud/round_share_repository.h"
#include "features/scoring/ui/course_editor/course_editor_screen.h"
#include "features/scoring/ui/live_share/live_share_sheet.h"
#include "features/scoring/ui/photo_plot/photo_plot_screen.h"
#include "support/service_registry.h"
#include "widgets/page_builders.h"

void registerScoringPhotoPages(ServiceRegistry &registry, BackendClient &backend)
{
    // A repository registered earlier is kept, so a second one is not added.
    if (!registry.find<RoundShareRepository>())
        registry.add(std::make_unique<RoundShareRepository>(backend));
    PageBuilders &pages = registry.get<PageBuilders>();
    // The builder keeps a reference to the registry, which must outlive the page table entry.
    pages.photoPlotScreen = [&registry](qint64 roundId, qint64 roundArcherId, int endIndex) {
        return new PhotoPlotScreen(registry, roundId, roundArcherId, endIndex, ArrowFinders::fromRegistry(registry));
    };
    registerLiveSharePages(registry);
    registerCourseEditorPage(registry);
}
