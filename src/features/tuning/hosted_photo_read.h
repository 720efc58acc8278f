#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

class BackendClient;

// A hosted photo read the server refused or answered in an unexpected envelope.
class PhotoReadError : public std::runtime_error
{
public:
    explicit PhotoReadError(const QString &message) : std::runtime_error(message.toStdString()), _message(message) {}
    const QString &message() const { return _message; }

private:
    QString _message;
};

// What a model's reply text holds, before the label is checked against its set.
struct PhotoReadReply
{
    QString label;
    double confidence = 0.5;
    QString reasoning;
};

namespace hostedread {

inline constexpr int timeoutMs = 40000;

// Sends one user turn with `prompt` and the photo (prepared at 1024 wide) to
// "ai-coaching" with `mode`, once, abandoned after 40 s; completes with the reply's
// "text". Fails with PhotoReadError for a refusal or a reply without text; failures of
// the network, the client (a time-out is a FunctionError of status 0) and the photo
// preparation pass through unchanged.
QFuture<QString> send(const QString &photoFile, const QString &prompt, const QString &mode,
                      BackendClient *client = nullptr);

// The reply text as JSON (also inside a fenced block): "label" text, "confidence"
// number (absent: 0.5; clamped to 0..1) and "reasoning" text (absent: empty). None
// for text that is not such an object or holds a field of another type.
std::optional<PhotoReadReply> parse(const QString &text);

} // namespace hostedread
