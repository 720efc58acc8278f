#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The spoken commands of a guided drill, in the order their phrases are searched.
enum class GuidedCommand { pause, resume, next, back, repeat };

// The command whose phrase equals `text` once lower-cased, stripped of everything but
// letters and blanks and with single blanks; none for any other text.
std::optional<GuidedCommand> parseCommand(const QString &text);
// The command that `heard` carries once the words that only echo `echo` (the narration
// the microphone picked up) are removed, in order, each within six words of the last.
std::optional<GuidedCommand> commandHeard(const QString &heard, const QString &echo);
// Every phrase of every command.
QStringList guidedCommandPhrases();
