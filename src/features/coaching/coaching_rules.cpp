/*
 * Handles what surrounds a request to the AI coach: error kinds and messages, the practice
 * suggestion, chat prompts, saved conversations and styled replies. The practice ideas link
 * several functions: suggestionQuestion lists their names, chooseSuggestion searches the reply for
 * them, and followUpPrompt recognises the question by its exact text. Conversations are written
 * and read back as JSON. The one state that changes between calls is in SavedConversation, whose
 * turns and bytes must describe the same conversation.
 */
#include "features/coaching/coaching_rules.h"

#include "data/practice/practice_ideas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

// An exception_ptr reveals its type only by being rethrown and caught. A null pointer throws
// nothing and ends at `server` too.
CoachingFailure failureOf(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const CoachingException &e) {
        return e.failure();
    } catch (...) {
    }
    return CoachingFailure::server;
}

// Handlers are tried in order, so a CoachingException gives its own text before the general what()
// is considered. A null pointer gives "unknown failure".
QString errorTextOf(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const CoachingException &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown failure");
}

QString failureMessage(CoachAsk ask, CoachingFailure failure)
{
    switch (failure) {
    case CoachingFailure::offline:
        return QStringLiteral("You're offline -- connect to the internet and try again.");
    case CoachingFailure::signedOut:
        return QStringLiteral("Please sign in again (Profile tab), then try again.");
    case CoachingFailure::timeout:
        return QStringLiteral("That took too long -- check your connection and try again.");
    // The one kind whose sentence depends on the request, so it leaves the switch for the choice
    // below.
    case CoachingFailure::server:
        break;
    }
    return ask == CoachAsk::suggestion ? QStringLiteral("Couldn't get a suggestion -- try again in a moment.")
                                       : QStringLiteral("Couldn't get a coaching response -- try again in a moment.");
}

QString suggestionQuestion()
{
    QStringList names;
    for (const PracticeIdea &idea : practiceIdeas())
        names << idea.name;
    return QStringLiteral("Based on that, which ONE of these practice sessions should this archer schedule next, and "
                          "why: ")
           + names.join(QStringLiteral(", "))
           + QStringLiteral(". Reply with the exact session name on its own first line, then one sentence of "
                            "reasoning.");
}

namespace {

// Ignores case and matches parts of words. The order of the ideas decides, not their place in the
// text: if A is listed before B, "B, then A" gives A.
std::optional<PracticeIdea> firstNamedIn(const QString &text)
{
    const QString lower = text.toLower();
    for (const PracticeIdea &idea : practiceIdeas())
        if (lower.contains(idea.name.toLower()))
            return idea;
    return std::nullopt;
}

} // namespace

PracticeSuggestion chooseSuggestion(const QString &reply)
{
    // Splitting an empty reply still yields one empty line, so first() has an element to return.
    const QStringList lines = reply.split(QLatin1Char('\n'));
    std::optional<PracticeIdea> idea = firstNamedIn(lines.first());
    if (!idea)
        idea = firstNamedIn(reply);
    // Needs practiceIdeas() to hold at least one entry.
    if (!idea)
        idea = practiceIdeas().first();
    // The reply "Name", "Because." and "More." on three lines gives the reasoning "Because.
    // More."; a one-line reply gives an empty one.
    return {idea->days, lines.mid(1).join(QLatin1Char(' ')).trimmed(), idea->name};
}

const QList<ChatPrompt> &chatPrompts()
{
    using Opens = ChatPrompt::Opens;
    // An entry either has an empty question and a screen to open, or a question and the default
    // `Opens::nothing`.
    static const QList<ChatPrompt> prompts = {
        {QStringLiteral("Walk me through the shot sequence"), {}, Opens::shotSequence},
        {QStringLiteral("What are common faults, and which is mine?"), {}, Opens::commonFaults},
        {QStringLiteral("Archery terms & concepts"), {}, Opens::glossaryGuides},
        {QStringLiteral("What should I focus on in my form?"),
         QStringLiteral("Based on my recent data, what should I focus on in my form right now?")},
        {QStringLiteral("How should I structure practice this week?"),
         QStringLiteral("How should I structure my practice this week to actually improve?")},
        {QStringLiteral("My groups are spread out, why?"),
         QStringLiteral("My groups have been spread out rather than tight. What are the most likely causes and how do "
                        "I narrow down which one it is?")},
        {QStringLiteral("How do I know if it's tuning or form?"),
         QStringLiteral("How do I tell whether a miss is a tuning/equipment problem or a form problem?")},
    };
    return prompts;
}

std::optional<ChatPrompt> followUpPrompt(const QList<CoachingLogEntry> &logNewestFirst)
{
    for (const CoachingLogEntry &entry : logNewestFirst) {
        if (entry.kind != QLatin1String("chat") || entry.promptSummary.isEmpty())
            continue;
        // The practice suggestion's question is written for the coach, not the archer:
        // its follow-up names the suggestion in a few words of its own.
        const QString asked = entry.promptSummary == suggestionQuestion()
                                  ? QStringLiteral("The practice session you suggested")
                                  : entry.promptSummary;
        // Just the label is shortened: 60 characters stay whole, 61 become 60 and three dots. The
        // question below carries the full text.
        const QString shown = asked.size() <= 60 ? asked : asked.left(60) + QStringLiteral("...");
        return ChatPrompt{QStringLiteral("Follow up: \"") + shown + QLatin1Char('"'),
                          QStringLiteral("Following up on what we last discussed (\"") + asked
                              + QStringLiteral("\") -- has anything changed, or is there more to dig into there?")};
    }
    return std::nullopt;
}

QString chatKey(std::optional<qint64> archerId)
{
    return QStringLiteral("coach_chat:") + QString::number(archerId.value_or(0));
}

QString encodeConversation(const QList<ChatTurn> &turns)
{
    QJsonArray list;
    for (const ChatTurn &turn : turns)
        list.append(QJsonObject{{QStringLiteral("u"), turn.fromUser}, {QStringLiteral("t"), turn.text}});
    // SavedConversation splices this text, so it has to stay compact, with no blanks or line
    // breaks between items. One user turn "Hi" gives [{"t":"Hi","u":true}], as QJsonObject sorts
    // its keys.
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QByteArray SavedConversation::encode(const QList<ChatTurn> &turns)
{
    // The old turns must be an unchanged start of the new ones. The size test has to come before
    // std::equal, which reads as many elements from `turns` as `_turns` holds.
    const bool grew = !_json.isEmpty() && _turns.size() <= turns.size()
                      && std::equal(_turns.cbegin(), _turns.cend(), turns.cbegin());
    // An edited, shortened or different conversation is encoded afresh, as is the first one.
    if (!grew) {
        _json = encodeConversation(turns).toUtf8();
        _turns = turns;
        return _json;
    }
    // Equal length on top of an equal start means nothing changed, so the stored bytes still hold.
    if (_turns.size() == turns.size())
        return _json;
    // The compact form of a list is its items' compact forms between "[" and "]",
    // joined by ",": the new items are spliced in before the closing bracket.
    const QByteArray added = encodeConversation(turns.mid(_turns.size())).toUtf8();
    // With [A] stored and [B] added, this leaves [A, then the comma follows, then B] without its
    // opening bracket, giving [A,B].
    _json.chop(1);
    // A stored empty list is just "[" by now, and a comma there would make the JSON invalid.
    if (!_turns.isEmpty())
        _json += ',';
    _json += QByteArrayView(added).sliced(1);
    _turns = turns;
    return _json;
}

// The caller must pass the turns that `stored` really holds, since the two are not compared here.
// Text that is not a list leaves both members as they were.
void SavedConversation::seed(const QList<ChatTurn> &turns, const QString &stored)
{
    // Trimming makes the closing bracket the last byte, which is the one encode() chops off.
    QByteArray json = stored.trimmed().toUtf8();
    // Only a list can take turns spliced in before its closing bracket.
    if (!json.startsWith('[') || !json.endsWith(']'))
        return;
    _json = std::move(json);
    _turns = turns;
}

// A single bad item rejects the whole text, so no conversation comes back with gaps. "[]" is valid
// and gives an empty list, not none.
std::optional<QList<ChatTurn>> decodeConversation(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<ChatTurn> turns;
    const QJsonArray list = document.array();
    turns.reserve(list.size());
    for (const QJsonValue &value : list) {
        const QJsonValue text = value.toObject().value(QStringLiteral("t"));
        if (!value.isObject() || !text.isString())
            return std::nullopt;
        const QJsonValue user = value.toObject().value(QStringLiteral("u"));
        // A missing or non-boolean "u" makes the turn the coach's.
        turns.append({user.isBool() && user.toBool(), text.toString()});
    }
    return turns;
}

QList<ReplyRun> coachReplyRuns(const QString &reply)
{
    static const QRegularExpression heading(QStringLiteral("^\\s{0,3}#{1,6}\\s+"));
    // The mark needs white space after it, so a line starting with **bold** is not taken for a
    // list item.
    static const QRegularExpression listMark(QStringLiteral("^(\\s*)[-*\u2022]\\s+"));
    // The lazy match ends at the nearest closing pair, keeping two bold pieces on a line apart;
    // the option lets one piece run across line breaks.
    static const QRegularExpression bold(QStringLiteral("\\*\\*(.+?)\\*\\*"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QStringList lines = reply.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        line.remove(heading);
        const QRegularExpressionMatch mark = listMark.match(line);
        if (mark.hasMatch())
            line = mark.captured(1) + QStringLiteral("\u2022 ") + line.mid(mark.capturedEnd());
    }
    // Back-quotes go before the bold search, so their removal cannot shift the positions used
    // below.
    const QString text = lines.join(QLatin1Char('\n')).remove(QLatin1Char('`'));
    QList<ReplyRun> runs;
    qsizetype at = 0;
    // `at` marks the end of the text already handed out. "a **b** c" gives "a " plain, "b" bold
    // with `at` moving to 7, then " c" plain.
    for (auto it = bold.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() > at)
            runs.append({text.mid(at, match.capturedStart() - at), false});
        runs.append({match.captured(1), true});
        at = match.capturedEnd();
    }
    // An empty reply still yields one empty plain run, so the result has at least one element.
    if (at < text.size() || runs.isEmpty())
        runs.append({text.mid(at), false});
    return runs;
}
