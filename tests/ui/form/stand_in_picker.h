#pragma once
// The system picker's stand-in for the form tools: hands over the same photo and clip
// on every pick, after its window has run its own event loop as the real picker does.

#include "platform/ui/media_picker.h"
#include "ui/dialog_stand_in.h"

#include <QString>

class StandInPicker final : public MediaPicker
{
public:
    std::optional<QString> pickPhoto(QWidget *parent, const PhotoPickLimits &) override
    {
        return runStandInDialog(parent, QStringLiteral("Choose a photo")) ? std::optional(photo) : std::nullopt;
    }
    std::optional<QString> pickVideo(QWidget *parent) override
    {
        return runStandInDialog(parent, QStringLiteral("Choose a video")) ? std::optional(video) : std::nullopt;
    }
    QString photo;
    QString video;
};
