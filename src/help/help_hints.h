#pragma once

#include "data/models/archer_profile.h"
#include "help/guides.h"

#include <QString>

#include <functional>
#include <optional>

class ArcherRepository;

// How much help a screen shows, from the experience level of the active archer.
// Screens ask while they build and rebuild on the archer store's changes.

// Hints mode: on when there is no active archer, or the active archer is a beginner
// or a youth archer.
bool showHints(const std::optional<ArcherProfile> &active);
bool showHints();
// Inline help texts: on unless the active archer is "advanced".
bool showHelp(const std::optional<ArcherProfile> &active);
bool showHelp();
// Whether a field's "?" for the term is shown: never for a key without a term nor for
// an advanced archer; for an intermediate archer only beyond the basic terms.
bool helpVisibleFor(const std::optional<ArcherProfile> &active, const QString &termKey);
bool helpVisibleFor(const QString &termKey);

// The archer store the rules read (none registered: no archer).
void setHintArchers(const ArcherRepository *archers);
// The registered archer store, for views that follow its changes; nullptr when none.
const ArcherRepository *hintArchers();
// Replaces where the active archer comes from (tests).
void setHintArcherSource(std::function<std::optional<ArcherProfile>()> source);
// The active archer as the rules see it.
std::optional<ArcherProfile> hintArcher();
