#include "app/placeholder_pages.h"

#include "data/archer_repository.h"
#include "help/ui/screens/glossary_screen.h"
#include "support/service_registry.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"
#include "theme/ui/style_properties.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <array>

QWidget *makeSectionPlaceholder(int index)
{
    struct Page
    {
        const char *title;
        const char *description;
    };
    static constexpr std::array<Page, 5> pages = {{
        {"Home", "The home dashboard: the active archer, recent rounds, streaks, achievements and the setup "
                 "checklist."},
        {"Coaching", "Coaching: the AI coaching note, chat and practice suggestions, coach-athlete links, the team "
                     "leaderboard and practice programs."},
        {"Score", "Scoring: the list of rounds, starting a new round and the scorecards."},
        {"Tools", "The tools hub: sight tapes and ballistics, the chronograph, bow tuning, form analysis, arrow and "
                  "group tools, the shot timer and guided drills."},
        {"Profile", "Profiles: archers, bows, arrows, gear and shooting partners, and the account."},
    }};
    const Page &page = pages.at(std::size_t(index));
    auto *placeholder = new PlaceholderPage(QString::fromUtf8(page.title), QString::fromUtf8(page.description));
    if (index == 1) {
        // Until the coaching hub is here, its root offers the terms screen.
        auto *terms = new QPushButton(QStringLiteral("Archery terms & concepts"), placeholder);
        terms->setObjectName(QStringLiteral("archeryTermsEntry"));
        setButtonVariant(terms, "outlined");
        auto *column = static_cast<QVBoxLayout *>(placeholder->layout());
        column->insertWidget(column->count() - 1, terms, 0, Qt::AlignHCenter);
        QObject::connect(terms, &QPushButton::clicked, placeholder,
                         [terms] { openGlossaryScreen(terms, 1); });
    }
    return placeholder;
}

QWidget *makeCoachingPlaceholder(const ServiceRegistry &registry)
{
    QWidget *placeholder = makeSectionPlaceholder(1);
    // The practice routines, reached from coaching until its hub is here.
    auto *routines = new QPushButton(QStringLiteral("Practice routines"), placeholder);
    routines->setObjectName(QStringLiteral("practiceRoutinesEntry"));
    setButtonVariant(routines, "outlined");
    auto *column = static_cast<QVBoxLayout *>(placeholder->layout());
    column->insertWidget(column->count() - 1, routines, 0, Qt::AlignHCenter);
    const ServiceRegistry *services = &registry;
    QObject::connect(routines, &QPushButton::clicked, placeholder, [services, routines] {
        const ArcherRepository *archers = services->find<ArcherRepository>();
        const std::optional<ArcherProfile> archer = archers ? archers->active() : std::nullopt;
        if (NavigationStack *stack = NavigationStack::of(routines))
            stack->push(PageBuilders::of(*services).makePracticeRoutines(archer ? archer->id : std::nullopt));
    });
    return placeholder;
}

QWidget *makeOnboardingPlaceholder()
{
    return new PlaceholderPage(QStringLiteral("Welcome to Quivora"),
                               QStringLiteral("The onboarding gate: create your first archer profile, sign in, or "
                                              "continue as a guest."));
}
