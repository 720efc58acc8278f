/*
 * Pairs each tour picture file with a function that builds its screen, a function that finds the
 * widget to point at, and the spotlight of the tour page that uses the same file. The builders are
 * stored and run only when called, so the registry must outlive the returned list.
 * seedTourDemoData() fills the repositories of the same registry, and has to run before a screen
 * is built if that screen is to show the data.
 */
#include "app/tour_picture_sources.h"

#include "app/app_inputs.h"
#include "app/placeholder_pages.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/chrono/ui/chrono_arm_button.h"
#include "features/chrono/ui/chrono_screen.h"
#include "features/onboarding/ui/preview_tour_screen.h"
#include "features/sight_tape/sight_tape_controller.h"
#include "features/sight_tape/ui/sight_tape_screen.h"
#include "features/sight_tape/ui/tape_preview.h"
#include "support/service_registry.h"

namespace {

// Compares only the end of the path, so a page's picture may carry a folder prefix. The first
// match wins; a page without a spotlight and a file without a page both give a null rectangle.
QRectF spotlightOf(const QString &file)
{
    for (const TourPage &page : tourPages())
        if (page.picture && page.picture->endsWith(file))
            return page.spotlight.value_or(QRectF());
    return {};
}

// A section's first page as the shell builds it, or its placeholder until it exists.
QWidget *sectionRoot(ServiceRegistry &services, int index)
{
    const QuivoraAppInputs inputs = appInputsFromServices(services);
    // The index is not checked here and must lie within sectionRoots. The reference points into
    // the local inputs, so it must not be kept after the return.
    const auto &build = inputs.sectionRoots[std::size_t(index)];
    return build ? build() : makeSectionPlaceholder(index);
}

// Searches all descendants by object name and gives null when none matches.
QWidget *named(QWidget *screen, const char *name)
{
    return screen->findChild<QWidget *>(QString::fromLatin1(name));
}

// The sight tape screen with a tape worked out from a speed and a sight radius.
QWidget *sightTapeWithATape(ServiceRegistry &services)
{
    auto *screen = new SightTapeScreen(services);
    SightTapeController &tape = screen->controller();
    // Both fields are set before generate(), which works from them.
    tape.setText(TapeField::speed, QStringLiteral("285"));
    tape.setText(TapeField::sightRadius, QStringLiteral("32"));
    tape.generate();
    return screen;
}

} // namespace

QList<TourPictureSource> tourPictureSources(ServiceRegistry &services)
{
    // The lambdas copy this pointer, so they stay usable after the function returns.
    ServiceRegistry *registry = &services;
    return {
        {QStringLiteral("tour_home.jpg"), [registry] { return sectionRoot(*registry, AppShell::Home); },
         [](QWidget *screen) { return named(screen, "activeBowCard"); }, spotlightOf(QStringLiteral("tour_home.jpg"))},
        {QStringLiteral("tour_sight_tape.jpg"), [registry] { return sightTapeWithATape(*registry); },
         [](QWidget *screen) -> QWidget * { return screen->findChild<TapePreview *>(); },
         spotlightOf(QStringLiteral("tour_sight_tape.jpg"))},
        {QStringLiteral("tour_chrono.jpg"), [registry] { return new ChronoScreen(*registry); },
         [](QWidget *screen) -> QWidget * { return screen->findChild<ChronoArmButton *>(); },
         spotlightOf(QStringLiteral("tour_chrono.jpg"))},
        {QStringLiteral("tour_coaching.jpg"), [registry] { return sectionRoot(*registry, AppShell::Coaching); },
         [](QWidget *screen) { return named(screen, "aiCoachCard"); }, spotlightOf(QStringLiteral("tour_coaching.jpg"))},
    };
}

void seedTourDemoData(ServiceRegistry &services)
{
    ArcherRepository &archers = services.get<ArcherRepository>();
    ProfileRepository &profiles = services.get<ProfileRepository>();
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    archer.style = QStringLiteral("Compound");
    archer.location = QStringLiteral("Columbus, OH");
    archer.experience = QStringLiteral("intermediate");
    // The saved record replaces the local one because its id is needed next; it is dereferenced
    // without a test.
    archer = archers.save(archer);
    archers.setActive(*archer.id);
    BowProfile bow;
    bow.name = QStringLiteral("Hunting rig");
    bow.make = QStringLiteral("Hoyt");
    bow.drawWeightLbs = 62;
    bow.drawLengthIn = 28.5;
    bow = profiles.saveBow(bow);
    ArrowProfile arrow;
    arrow.name = QStringLiteral("Target 400");
    arrow.totalWeightGrains = 384;
    arrow = profiles.saveArrow(arrow);
    // value() throws without an active archer, so setActive() must come first. The bow and arrows
    // are saved earlier because the archer refers to them by id.
    ArcherProfile chosen = archers.active().value();
    chosen.activeBowId = bow.id;
    chosen.activeArrowId = arrow.id;
    archers.save(chosen);
}
