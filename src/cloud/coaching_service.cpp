/*
 * Builds the requests for the three kinds of coaching and hands them to invokeCoaching. Chat and
 * note only assemble text turns, while form coaching first encodes its frames asynchronously and
 * sends the request when the last one is ready. The work in progress lives in shared pointers and
 * copies held by the callbacks, so a request under way doesn't depend on the service object that
 * started it.
 */
#include "cloud/coaching_service.h"

#include "cloud/future_chain.h"
#include "cloud/vision_image.h"

#include <QJsonArray>

#include <memory>

namespace {

// Encodes the frames one after another (one decoded picture alive at a time).
void encodeFrames(std::shared_ptr<QStringList> frames, std::shared_ptr<QStringList> images,
                  std::function<void(std::exception_ptr)> done)
{
    // The number of finished images is also the index of the next frame, so no counter is needed.
    // With three frames the steps run at sizes 0, 1 and 2, and size 3 ends the chain with a null
    // failure.
    if (images->size() == frames->size())
        return done(nullptr);
    whenFinished<QString>(prepareVisionImage(frames->at(images->size())),
                          [frames, images, done](QFuture<QString> image) {
                              // The first failure ends the chain: the remaining frames are not
                              // encoded, and `done` gets the error in place of a result.
                              if (std::exception_ptr failure = failureOf(image))
                                  return done(failure);
                              // The append must come before the next step, because the grown list
                              // is what moves it on to the following frame.
                              images->append(image.result());
                              encodeFrames(frames, images, done);
                          });
}

// Settles a promise handed out earlier with the outcome of a later future, passing a failure on
// unchanged. coach needs this because its caller already holds a future before the backend call
// exists.
void forward(QFuture<QString> from, std::shared_ptr<QPromise<QString>> to)
{
    whenFinished<QString>(from, [to](QFuture<QString> done) {
        if (std::exception_ptr failure = failureOf(done))
            return failPromise(*to, failure);
        fulfil(*to, done.result());
    });
}

} // namespace

QString CoachingService::coachPrompt(int frames, bool rightHanded, const QString &measurements)
{
    // The count only chooses between "photo" for exactly one frame and "video" for other counts;
    // the number itself does not appear in the text.
    return QStringLiteral("These are frames from a ") + (frames == 1 ? QStringLiteral("photo") : QStringLiteral("video"))
           + QStringLiteral(" of a compound-bow archer at full draw, ")
           + (rightHanded ? QStringLiteral("right") : QStringLiteral("left"))
           + QStringLiteral("-handed, in the order they were taken. On-device pose measurements, for reference only -- "
                            "they come from an automated pose estimator that can mistrack a joint on an awkward angle, "
                            "occlusion, or motion blur, so treat them as a starting point, not ground truth:")
           + QStringLiteral("\n\n") + measurements + QStringLiteral("\n\n")
           + QStringLiteral("Before you answer, check each measurement above against what the photo actually shows.")
           + QStringLiteral(" Two rules: (1) if a measurement doesn't match what you see -- a joint scored as fine that "
                            "looks bent, an angle that looks off from what's reported, anything like that -- name that "
                            "specific measurement and say what you actually see instead, in one plain sentence, rather "
                            "than silently going with your own read and staying quiet about the mismatch.")
           + QStringLiteral(" (2) if the photo is cropped or angled so you genuinely can't see something a measurement "
                            "refers to (feet/stance in a tight crop, an arm out of frame), say plainly that you can't "
                            "tell from this photo -- never describe or imply anything about a part of the archer you "
                            "can't actually see.")
           + QStringLiteral("\n\n")
           + QStringLiteral("Then give a short, friendly coaching read of just a few sentences: what looks good, and the "
                            "one thing most worth working on (form -- bow-arm extension, shoulder/elbow alignment, head "
                            "position, stance -- or anything that looks like bow torque), and, only if it helps, how "
                            "that could show up in shot placement.");
}

QList<ChatTurn> CoachingService::chatTurns(const QList<ChatTurn> &history, const QString &question,
                                                        const std::optional<QString> &summary)
{
    QList<ChatTurn> turns;
    // The summary opens a conversation and is left out once there is history. With an empty
    // history, a summary and a question the result is three turns: the data as the user's, an
    // acknowledgement as the coach's, then the question. With four earlier turns it is those four
    // and the question, and the summary argument is ignored.
    if (summary && history.isEmpty()) {
        turns.append({true, QStringLiteral("For context, here is my recent practice data:\n\n") + *summary});
        turns.append({false, QStringLiteral("Got it -- I'll keep that in mind.")});
    }
    turns.append(history);
    turns.append({true, question});
    return turns;
}

QString CoachingService::notePrompt(const QString &summary)
{
    return QStringLiteral("Here is what this archer's own app data shows about their recent practice:\n\n") + summary
           + QStringLiteral("\n\nGive a short, friendly coaching note of just a few sentences: one thing that is going "
                            "well, the one thing most worth working on next, and one easy step for their next session.");
}

QJsonObject CoachingService::included(const QList<ChatTurn> &turns, const QStringList &images)
{
    // The turns keep their order. "images" is present even for requests of text alone, then as an
    // empty array.
    QJsonArray list;
    for (const ChatTurn &turn : turns)
        list.append(QJsonObject{{QStringLiteral("fromUser"), turn.fromUser}, {QStringLiteral("text"), turn.text}});
    return QJsonObject{{QStringLiteral("turns"), list}, {QStringLiteral("images"), QJsonArray::fromStringList(images)}};
}

QFuture<QString> CoachingService::coach(const QStringList &frames, bool rightHanded, const QString &measurements) const
{
    // Refused before anything is encoded or sent, and reported through the future like other
    // failures.
    if (frames.isEmpty())
        return failedFuture<QString>(
            std::make_exception_ptr(CoachingException(CoachingFailure::server, QStringLiteral("No frames to analyse."))));
    // Uses the full count, though at most maxImages frames are sent. The wording is the same
    // either way, as cutting to six never turns several frames into one: nine frames give "video"
    // and six images.
    const QString prompt = coachPrompt(int(frames.size()), rightHanded, measurements);
    auto promise = startedPromise<QString>();
    auto chosen = std::make_shared<QStringList>(frames.mid(0, maxImages));
    auto images = std::make_shared<QStringList>();
    // A copy for the callback, which may run after this service is gone; capturing `this` to reach
    // _line would not be sound then.
    const CoachingLine line = _line;
    encodeFrames(chosen, images, [promise, images, prompt, line](std::exception_ptr failure) {
        if (failure)
            return failPromise(*promise, failure);
        // Reads the images only here, after encodeFrames has reported success, so the list is
        // complete and in frame order.
        forward(invokeCoaching(included({{true, prompt}}, *images), 50, line), promise);
    });
    return promise->future();
}

QFuture<QString> CoachingService::coachChat(const QList<ChatTurn> &history, const QString &question,
                                            const std::optional<QString> &summary) const
{
    return invokeCoaching(included(chatTurns(history, question, summary), {}), 50, _line);
}

QFuture<QString> CoachingService::coachNote(const QString &summary) const
{
    return invokeCoaching(included({{true, notePrompt(summary)}}, {}), 50, _line);
}
