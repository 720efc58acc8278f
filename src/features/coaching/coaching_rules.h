#pragma once

#include "cloud/chat_turn.h"
#include "cloud/coaching_client.h"
#include "data/models/coaching_log_entry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

// The coaching section's requests to the AI coach and what it does with the replies,
// without a window.

// Which request failed: the note and the chat share their sentences, the practice
// suggestion has its own for a server failure.
enum class CoachAsk { note, chat, suggestion };

// The failure kind of any error: a CoachingException's own, `server` for anything else.
CoachingFailure failureOf(std::exception_ptr error);
// A text for the error log.
QString errorTextOf(std::exception_ptr error);
QString failureMessage(CoachAsk ask, CoachingFailure failure);

// The question of the practice suggestion, naming every practice idea.
QString suggestionQuestion();

struct PracticeSuggestion
{
    int days = 0;
    QString reasoning;
    QString title;

    bool operator==(const PracticeSuggestion &) const = default;
};

// The idea a reply picks: the first idea (in list order) named on its first line;
// only when that line names none, the first one named anywhere; else blank-bale
// practice. The reasoning is every later line, joined by blanks.
PracticeSuggestion chooseSuggestion(const QString &reply);

// A starter prompt of the chat: it asks `question`, or opens a screen.
struct ChatPrompt
{
    enum class Opens { nothing, shotSequence, commonFaults, glossaryGuides };
    QString label;
    QString question;
    Opens opens = Opens::nothing;
};
const QList<ChatPrompt> &chatPrompts();

// The prompt that follows up on the newest logged chat question, or none.
std::optional<ChatPrompt> followUpPrompt(const QList<CoachingLogEntry> &logNewestFirst);

// The setting that keeps an archer's conversation: "coach_chat:" and the id (0 without one).
QString chatKey(std::optional<qint64> archerId);
QString encodeConversation(const QList<ChatTurn> &turns);
// The saved text of one conversation as UTF-8, the same bytes as encodeConversation.
// It keeps the turns it last encoded: a conversation that only grew since has just
// its new turns encoded and appended.
class SavedConversation
{
public:
    QByteArray encode(const QList<ChatTurn> &turns);
    // Starts from a stored text that holds `turns`, so the first save after opening a
    // conversation appends to it too; the new turns follow in the compact form.
    void seed(const QList<ChatTurn> &turns, const QString &stored);

private:
    QList<ChatTurn> _turns;
    QByteArray _json;
};
// None for text that is not a list of {"u": bool, "t": text} objects.
std::optional<QList<ChatTurn>> decodeConversation(const QString &json);

// One piece of a styled coach reply.
struct ReplyRun
{
    QString text;
    bool bold = false;

    bool operator==(const ReplyRun &) const = default;
};
// The reply without heading marks and back-quotes, list marks as bullets, and
// **bold** runs apart. The text is never read as markup.
QList<ReplyRun> coachReplyRuns(const QString &reply);
