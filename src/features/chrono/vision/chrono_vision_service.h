#pragma once

#include "features/chrono/models/envelope.h"
#include "features/chrono/onset_detector.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// The backend declined the refinement request; carries its reason.
class ChronoAiUnavailable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Any other failed refinement: a reply that could not be read, a time-out, a network failure.
class ChronoRefineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ChronoRefinement
{
    double confidence = 0.0;
    std::optional<OnsetCandidate> impact;
    std::optional<OnsetCandidate> release;
};

// What the hosted function call gives back: the HTTP status and the decoded body.
// A transport failure (time-out, network) is reported as `error` instead.
struct ChronoFunctionReply
{
    int status = 0;
    QJsonValue body;
    std::optional<QString> error;
};

// Calls a hosted function: (name, request body, time-out in ms, completion).
using ChronoFunctionCall =
    std::function<void(const QString &, const QJsonObject &, int, std::function<void(ChronoFunctionReply)>)>;

// Asks the hosted AI which numbered candidate onset is the release and which the impact.
class ChronoVisionService
{
public:
    static constexpr int timeoutMs = 10000;

    // Over the process-wide backend client.
    ChronoVisionService();
    explicit ChronoVisionService(ChronoFunctionCall call) : _call(std::move(call)) {}

    // Completes with nothing for fewer than two candidates (no request), with the
    // refinement, or with the failure.
    void refine(const std::vector<OnsetCandidate> &candidates, const Envelope &envelope, double distanceM,
                double celsius,
                std::function<void(std::optional<ChronoRefinement>, std::exception_ptr)> done) const;

    static QString prompt(const std::vector<OnsetCandidate> &candidates, const Envelope &envelope, double distanceM,
                          double celsius);
    static QByteArray rasterize(const std::vector<OnsetCandidate> &candidates, const Envelope &envelope);
    static QJsonObject requestBody(const QString &prompt, const QByteArray &base64Png);
    // The answer text of a reply; throws ChronoAiUnavailable or ChronoRefineError.
    static QString answerOf(const ChronoFunctionReply &reply);
    static ChronoRefinement parse(const QString &answer, const std::vector<OnsetCandidate> &candidates);
    static double y(double level, double height);

private:
    ChronoFunctionCall _call;
};
