/*
 * Builds placeholder pages from fixed texts, one for a shell section by its index and one for
 * onboarding. Each call creates a new widget without passing a parent, so the caller has to take
 * ownership.
 */
#include "app/placeholder_pages.h"

#include <array>

QWidget *makeSectionPlaceholder(int index)
{
    struct Page
    {
        const char *title;
        const char *description;
    };
    // The position in the table is the section index, so the rows must keep the shell's order:
    // index 2 gives Score.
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
    // at() checks the range: 5 throws std::out_of_range, and so does -1, which the cast turns into
    // a huge unsigned value.
    const Page &page = pages.at(std::size_t(index));
    return new PlaceholderPage(QString::fromUtf8(page.title), QString::fromUtf8(page.description));
}

QWidget *makeOnboardingPlaceholder()
{
    return new PlaceholderPage(QStringLiteral("Welcome to Quivora"),
                               QStringLiteral("The onboarding gate: create your first archer profile, sign in, or "
                                              "continue as a guest."));
}
