#pragma once
// The system picker's stand-in for the form tools: hands over the same photo and clip
// on every pick.

#include "platform/ui/media_picker.h"

#include <QString>

class StandInPicker final : public MediaPicker
{
public:
    std::optional<QString> pickPhoto(QWidget *, const PhotoPickLimits &) override { return photo; }
    std::optional<QString> pickVideo(QWidget *) override { return video; }
    QString photo;
    QString video;
};
