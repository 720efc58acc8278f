#pragma once
// Shared by the photo screen suites: a picker that returns a prepared photo (after its
// window has run its own event loop, as the real picker does), and a few turns of the
// event loop.

#include "platform/ui/media_picker.h"
#include "ui/dialog_stand_in.h"

#include <QCoreApplication>

class PhotoPicker final : public MediaPicker
{
public:
    std::optional<QString> pickPhoto(QWidget *parent, const PhotoPickLimits &) override
    {
        return runStandInDialog(parent, QStringLiteral("Choose a photo")) ? next : std::nullopt;
    }
    std::optional<QString> pickVideo(QWidget *parent) override
    {
        runStandInDialog(parent, QStringLiteral("Choose a video"));
        return std::nullopt;
    }
    std::optional<QString> next;
};

inline void settleEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}
