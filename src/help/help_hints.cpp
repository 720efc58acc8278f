#include "help/help_hints.h"

#include "data/archer_repository.h"

#include <QPointer>

namespace {
std::function<std::optional<ArcherProfile>()> &archerSource()
{
    static std::function<std::optional<ArcherProfile>()> source;
    return source;
}
}

bool showHints(const std::optional<ArcherProfile> &active)
{
    if (!active)
        return true;
    return active->experience == QLatin1String("beginner") || active->experience == QLatin1String("youth");
}

bool showHints()
{
    return showHints(archerSource() ? archerSource()() : std::nullopt);
}

void setHintArchers(const ArcherRepository *archers)
{
    // The store may go before the hint readers (tests build several in one process).
    if (archers)
        archerSource() = [guard = QPointer<const ArcherRepository>(archers)]() -> std::optional<ArcherProfile> {
            return guard ? guard->active() : std::nullopt;
        };
    else
        archerSource() = nullptr;
}

void setHintArcherSource(std::function<std::optional<ArcherProfile>()> source)
{
    archerSource() = std::move(source);
}

std::optional<QString> tutorialFor(const std::optional<QString> &)
{
    return std::nullopt;
}
