/*
 * Has the hosted AI answer the question of one tuning step from a photo. In read, buildPrompt puts
 * the step's options into the request, and parse later accepts only one of those options or
 * "Unclear" from the reply. The two must work from the same option list, or right answers would be
 * dropped.
 */
#include "features/tuning/tuning_photo_vision_service.h"

#include "cloud/backend_client.h"
#include "support/future_then.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

QString TuningPhotoVisionService::buildPrompt(const QString &contextText, const QString &hint, bool rightHanded,
                                              const TuningStep &step)
{
    QStringList lines{QStringLiteral("Tuning step: ") + step.title + QLatin1Char('.'),
                      QStringLiteral("Question: ") + step.question,
                      QStringLiteral("How to read this photo: ") + hint,
                      QStringLiteral("The shooter is ") + (rightHanded ? QStringLiteral("right") : QStringLiteral("left"))
                          + QStringLiteral("-handed.")};
    if (!contextText.isEmpty())
        lines << contextText;
    // A JSON array puts each option in quotes and escapes it, so an option with a comma or a
    // quotation mark inside still reads as one item.
    const QByteArray options = QJsonDocument(QJsonArray::fromStringList(step.options)).toJson(QJsonDocument::Compact);
    lines << QStringLiteral("Answer options (reply with exactly one, copied exactly, or \"Unclear\"): ")
                 + QString::fromUtf8(options);
    return lines.join(QLatin1Char('\n'));
}

std::optional<TuningPhotoResult> TuningPhotoVisionService::parse(const QString &text, const QStringList &options)
{
    const std::optional<PhotoReadReply> reply = hostedread::parse(text);
    if (!reply)
        return std::nullopt;
    // Case and outer spaces in the reply don't matter, but the result takes the spelling of the
    // list: " UNCLEAR " becomes "Unclear", which isUnclear compares exactly.
    const QString wanted = reply->label.trimmed().toLower();
    std::optional<QString> match;
    // The loop runs to the end, so among options that differ only in case the last one wins.
    for (const QString &option : options + QStringList{QStringLiteral("Unclear")})
        if (option.toLower() == wanted)
            match = option;
    if (!match)
        return std::nullopt;
    return TuningPhotoResult{*match, reply->confidence, reply->reasoning.trimmed()};
}

QFuture<std::optional<TuningPhotoResult>> TuningPhotoVisionService::read(const QString &photoFile,
                                                                         const QString &contextText, bool rightHanded,
                                                                         const TuningStep &step, BackendClient *client)
{
    auto promise = startedPromise<std::optional<TuningPhotoResult>>();
    // The future returned here is already finished.
    if (!step.photoHint) {
        promise->addResult(std::nullopt);
        promise->finish();
        return promise->future();
    }
    BackendClient *line = client ? client : BackendClient::instance();
    QObject *context = line ? static_cast<QObject *>(line) : QCoreApplication::instance();
    // The callback gets its own copy, because step is a reference that may be gone when the reply
    // arrives.
    const QStringList options = step.options;
    whenFinished(context,
                 hostedread::send(photoFile, buildPrompt(contextText, *step.photoHint, rightHanded, step),
                                  QStringLiteral("tuning-photo"), line),
                 [promise, options](QFuture<QString> reply) {
                     try {
                         promise->addResult(parse(reply.result(), options));
                         promise->finish();
                     } catch (...) {
                         failPromise(*promise, std::current_exception());
                     }
                 });
    return promise->future();
}
