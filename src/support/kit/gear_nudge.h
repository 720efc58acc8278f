#pragma once

#include <QString>

#include <optional>

// What a tool that works from the active bow and arrow tells an archer whose gear is
// missing: a title and a body (an empty body asks for the one-line compact form).
struct GearNudgeText
{
    QString body;
    QString title;
    bool operator==(const GearNudgeText &) const = default;
};

struct GearNudgeInput
{
    int arrowCount = 0;
    bool activeArrowFound = false;
    int bowCount = 0;
    bool activeBowFound = false;
    bool canTypeNumbers = false;
    std::optional<QString> experience;
    bool needsArrow = false;
    bool needsBow = false;
};

std::optional<GearNudgeText> gearNudge(const GearNudgeInput &input);
