/*
 * Turns recognised speech into a drill command by comparing it with a fixed phrase table.
 * `commandHeard` first drops the words that match the narration, then hands the rest to
 * `parseCommand`, which wants a whole phrase and not a part of one.
 */
#include "features/practice/guided/guided_command.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

struct CommandPhrases
{
    GuidedCommand command;
    std::vector<const char *> phrases;
};

// Built on first use and then shared by parsing and by the list given to the recogniser, so a
// phrase added here reaches both.
const std::array<CommandPhrases, 5> &phraseTable()
{
    static const std::array<CommandPhrases, 5> table{{
        {GuidedCommand::pause, {"pause", "stop", "wait", "hold on", "hold up", "hang on", "pause it"}},
        {GuidedCommand::resume,
         {"continue", "resume", "go", "go on", "play", "start", "carry on", "keep going", "ok go", "go ahead"}},
        {GuidedCommand::next, {"next", "skip", "advance", "forward", "next one", "next step", "next card", "move on"}},
        {GuidedCommand::back, {"back", "go back", "previous", "back up", "last one", "previous step", "step back"}},
        {GuidedCommand::repeat, {"repeat", "again", "say again", "repeat that", "say that again", "one more time"}},
    }};
    return table;
}

// Lower-case words: letters, apostrophes; everything else separates.
QStringList words(const QString &text)
{
    static const QRegularExpression other(QStringLiteral("[^a-z' ]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.toLower().replace(other, QStringLiteral(" ")).split(blanks, Qt::SkipEmptyParts);
}

} // namespace

std::optional<GuidedCommand> parseCommand(const QString &text)
{
    // Apostrophes become blanks here, while `words` keeps them so that narration such as "don't"
    // compares as one word.
    static const QRegularExpression other(QStringLiteral("[^a-z ]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString normal = text.toLower().replace(other, QStringLiteral(" ")).trimmed().replace(blanks, QStringLiteral(" "));
    for (const CommandPhrases &row : phraseTable()) {
        for (const char *phrase : row.phrases) {
            if (normal == QLatin1String(phrase))
                return row.command;
        }
    }
    return std::nullopt;
}

std::optional<GuidedCommand> commandHeard(const QString &heard, const QString &echo)
{
    const QStringList echoWords = words(echo);
    QStringList kept;
    // `cursor` marks the first echo word not yet used up. With the echo "draw and hold" and "draw
    // and pause" heard, the first two words match and move it to 2; "pause" has no match, is kept
    // and becomes the command.
    qsizetype cursor = 0;
    for (const QString &word : words(heard)) {
        qsizetype found = -1;
        // An unmatched word leaves the cursor where it is, so one misheard word does not lose the
        // place in the narration.
        for (qsizetype j = cursor; j < std::min(cursor + 6, echoWords.size()); ++j) {
            if (echoWords[j] == word) {
                found = j;
                break;
            }
        }
        if (found >= 0)
            cursor = found + 1;
        else
            kept.append(word);
    }
    // If everything was echo, the text is empty, equals no phrase and gives no command.
    return parseCommand(kept.join(QLatin1Char(' ')));
}

QStringList guidedCommandPhrases()
{
    QStringList all;
    for (const CommandPhrases &row : phraseTable()) {
        for (const char *phrase : row.phrases)
            all.append(QLatin1String(phrase));
    }
    return all;
}
