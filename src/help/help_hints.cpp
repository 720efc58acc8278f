/*
 * Turns the active archer's experience level into yes-or-no answers about showing help. The
 * overloads without an archer ask hintArcher(), which calls a replaceable function kept in a
 * static; with no function set there is no archer, and help is then shown as for a beginner.
 */
#include "help/help_hints.h"

#include "data/archer_repository.h"
#include "help/glossary.h"

#include <QPointer>

namespace {

std::function<std::optional<ArcherProfile>()> &archerSource()
{
    static std::function<std::optional<ArcherProfile>()> source;
    return source;
}

QPointer<const ArcherRepository> &archerStore()
{
    static QPointer<const ArcherRepository> store;
    return store;
}

} // namespace

std::optional<ArcherProfile> hintArcher()
{
    return archerSource() ? archerSource()() : std::nullopt;
}

bool showHints(const std::optional<ArcherProfile> &active)
{
    if (!active)
        return true;
    return active->experience == QLatin1String("beginner") || active->experience == QLatin1String("youth");
}

bool showHints()
{
    return showHints(hintArcher());
}

bool showHelp(const std::optional<ArcherProfile> &active)
{
    return !active || active->experience != QLatin1String("advanced");
}

bool showHelp()
{
    return showHelp(hintArcher());
}

bool helpVisibleFor(const std::optional<ArcherProfile> &active, const QString &termKey)
{
    if (!termFor(termKey))
        return false;
    if (!active)
        return true;
    if (active->experience == QLatin1String("advanced"))
        return false;
    // With both terms in the content, an intermediate archer gets no "?" for "grain", a basic
    // term, but does for "foc".
    if (active->experience == QLatin1String("intermediate"))
        return !isBasicTerm(termKey);
    return true;
}

bool helpVisibleFor(const QString &termKey)
{
    return helpVisibleFor(hintArcher(), termKey);
}

void setHintArchers(const ArcherRepository *archers)
{
    // Kept beside the source function because hintArchers() returns the store itself;
    // setHintArcherSource() leaves this pointer as it is.
    archerStore() = archers;
    // The store may go before the hint readers (tests build several in one process).
    if (archers)
        archerSource() = [guard = QPointer<const ArcherRepository>(archers)]() -> std::optional<ArcherProfile> {
            // The guard becomes null when the store is destroyed, so a late call finds no archer
            // instead of a dangling pointer.
            return guard ? guard->active() : std::nullopt;
        };
    else
        archerSource() = nullptr;
}

const ArcherRepository *hintArchers()
{
    return archerStore();
}

void setHintArcherSource(std::function<std::optional<ArcherProfile>()> source)
{
    archerSource() = std::move(source);
}
