/*
 * Passes on the guide and tutorial lists of the current help library and searches them in order by
 * exact title; a found pointer refers to the library's own record.
 */
#include "help/guides.h"

#include "help/help_library.h"

const QList<Guide> &guides()
{
    return HelpLibrary::current().guides();
}

const Guide *guideTitled(const QString &title)
{
    for (const Guide &g : guides()) {
        if (g.title == title)
            return &g;
    }
    return nullptr;
}

const QList<Guide> &tutorials()
{
    return HelpLibrary::current().tutorials();
}

const Guide *tutorialFor(const std::optional<QString> &key)
{
    if (!key)
        return nullptr;
    for (const Guide &g : tutorials()) {
        if (g.title == *key)
            return &g;
    }
    return nullptr;
}
