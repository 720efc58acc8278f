#pragma once

#include "features/tuning/hosted_photo_read.h"
#include "features/tuning/tuning_workflows.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>

struct TuningPhotoResult
{
    QString label; // one of the step's options as spelled there, or "Unclear"
    double confidence = 0;
    QString reasoning;

    bool isUnclear() const { return label == QLatin1String("Unclear"); }
};

// Reads the photo of a tuning step that has a photo-read hint ("tuning-photo").
class TuningPhotoVisionService
{
public:
    // None at once, without a request, for a step without a hint.
    static QFuture<std::optional<TuningPhotoResult>> read(const QString &photoFile, const QString &contextText,
                                                          bool rightHanded, const TuningStep &step,
                                                          BackendClient *client = nullptr);
    static QString buildPrompt(const QString &contextText, const QString &hint, bool rightHanded,
                               const TuningStep &step);
    static std::optional<TuningPhotoResult> parse(const QString &text, const QStringList &options);
};
