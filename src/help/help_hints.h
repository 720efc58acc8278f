#pragma once

#include "data/models/archer_profile.h"

#include <QString>

#include <functional>
#include <optional>

class ArcherRepository;

// Hints mode: on when there is no active archer, or the active archer is a beginner
// or a youth archer.
bool showHints(const std::optional<ArcherProfile> &active);
// Hints mode for the active archer of the registered archers (none registered: on).
bool showHints();
void setHintArchers(const ArcherRepository *archers);
// Replaces where the active archer comes from (tests).
void setHintArcherSource(std::function<std::optional<ArcherProfile>()> source);

// The key of the tutorial registered for a screen key; the help content registers
// none yet, so every key finds nothing.
std::optional<QString> tutorialFor(const std::optional<QString> &key);
