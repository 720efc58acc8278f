#pragma once

#include "build_config.h"
#include "help/help_hints.h"
#include "help/help_library.h"

#include <QString>

// The small content folder of the help tests.
inline QString helpFixtureDir()
{
    return QString::fromUtf8(BuildConfig::sourceDir) + QStringLiteral("/tests/fixtures/help");
}

// Makes every lookup read the fixture content (or the program's own) for the life of the object.
class ScopedHelpContent
{
public:
    explicit ScopedHelpContent(bool fixture = true)
    {
        HelpLibrary::install(fixture ? HelpLibrary::load(helpFixtureDir()) : nullptr);
    }
    ~ScopedHelpContent()
    {
        HelpLibrary::install(nullptr);
        setHintArcherSource(nullptr);
    }
};

// The active archer the help rules see: none, or one of this experience level.
inline void setHelpLevel(const std::optional<QString> &experience)
{
    setHintArcherSource([experience]() -> std::optional<ArcherProfile> {
        if (!experience)
            return std::nullopt;
        ArcherProfile archer;
        archer.experience = *experience;
        return archer;
    });
}
