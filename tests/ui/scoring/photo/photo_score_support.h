#pragma once
// Shared by the photo screen suites: a picker that returns a prepared photo, and a
// few turns of the event loop.

#include "platform/ui/media_picker.h"

#include <QCoreApplication>

class PhotoPicker final : public MediaPicker
{
public:
    std::optional<QString> pickPhoto(QWidget *, const PhotoPickLimits &) override { return next; }
    std::optional<QString> pickVideo(QWidget *) override { return std::nullopt; }
    std::optional<QString> next;
};

inline void settleEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}
