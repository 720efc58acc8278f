#pragma once

#include "features/tuning/hosted_photo_read.h"
#include "features/tuning/tear_reader.h"

#include <QFuture>
#include <QString>

#include <optional>

struct TearVisionResult
{
    QString label; // one of the tear labels
    double confidence = 0;
    QString reasoning;
};

// Reads a paper-tear photo through the hosted AI ("tear-read"). Static, no state.
class TearVisionService
{
public:
    // None for a reply that is not a usable answer; failures as hostedread::send.
    static QFuture<std::optional<TearVisionResult>> read(const QString &photoFile, const Fletching &fletching,
                                                         BackendClient *client = nullptr);
    static QString prompt(const Fletching &fletching);
    static std::optional<TearVisionResult> _parse(const QString &text);
};
