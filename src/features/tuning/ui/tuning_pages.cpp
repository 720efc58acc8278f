/*
 * Puts factories for the tuning screens and the path card into the shared page table, so other
 * code can open them without including their classes. Each factory keeps a pointer to the registry
 * and looks up services when it is called, so the registry has to outlive the table's entries.
 */
#include "features/tuning/ui/tuning_pages.h"

#include "data/app_database.h"
#include "data/tuning_repository.h"
#include "features/tuning/tuning_path.h"
#include "features/tuning/ui/broadhead_check_screen.h"
#include "features/tuning/ui/tuning_parts.h"
#include "features/tuning/ui/tuning_path_card.h"
#include "features/tuning/ui/tuning_screen.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "support/clock.h"
#include "support/service_registry.h"
#include "widgets/page_builders.h"

void registerTuningPages(ServiceRegistry &services)
{
    PageBuilders *table = services.find<PageBuilders>();
    if (!table)
        return;
    ServiceRegistry *registry = &services;
    table->tuningScreen = [registry](std::optional<qint64> bowId) { return new TuningScreen(*registry, bowId); };
    table->tuningSessionScreen = [registry](const std::variant<qint64, TuningSession> &session) {
        return new TuningSessionScreen(*registry, session);
    };
    table->broadheadCheckScreen = [registry] { return new BroadheadCheckScreen(*registry); };
    table->tuningPathCard = [registry](const BowProfile &bow,
                                       std::function<void(QWidget *page)> open) -> QWidget * {
        auto *tuning = registry->find<TuningRepository>();
        auto *db = registry->find<AppDatabase>();
        // A null result means there is no card to show: a service is missing, the bow has no id,
        // or its path is already complete.
        if (!tuning || !db || !bow.id)
            return nullptr;
        // The kind goes into the path calculation, so it has to be known before completeness is
        // tested.
        const BowKind kind = tuningparts::kindOfBow(*registry, bow.id);
        if (TuningPath::isComplete(TuningPath::forBow(*bow.id, tuning->sessions(), kind)))
            return nullptr;
        const qint64 bowId = *bow.id;
        auto *card = new DismissibleTuningPathCard(
            *tuning, *db, bow,
            [registry, bowId, open](const QString &workflowId, const std::optional<TuningSession> &session) {
                if (!open)
                    return;
                // A session with an id is reopened by that id. Otherwise a new one is prepared for
                // this bow and workflow, stamped with the registered clock or, without one, the
                // system clock.
                if (session && session->id) {
                    open(new TuningSessionScreen(*registry, *session->id));
                    return;
                }
                TuningSession fresh;
                fresh.bowId = bowId;
                fresh.workflow = workflowId;
                fresh.startedAt = (registry->find<Clock>() ? registry->get<Clock>() : Clock::system()).now();
                open(new TuningSessionScreen(*registry, fresh));
            });
        card->setBowKind(kind);
        return card;
    };
}
