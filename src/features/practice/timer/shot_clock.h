#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A competition setting the shot clock starts from.
struct ShotClockPreset
{
    std::optional<QString> roundFormat; // the built-in round the placement screens open with
    QString label;
    int seconds = 0;
    int arrowsPerEnd = 0;
};

// The six presets, "Vegas 3-spot" first and "Custom" last.
const QList<ShotClockPreset> &shotClockPresets();
// "m:ss" of whole seconds.
QString clockText(int seconds);

// The clock of one end: counts down from the end's seconds to a deadline, so late or
// skipped ticks never make it drift; only whole-second changes count as changes.
class ShotClock
{
public:
    enum class State { ready, shooting, finishing, timeUp };

    // What one tick did.
    struct Tick
    {
        bool changed = false; // the whole second shown changed
        bool lightImpulse = false;
        bool endReached = false;
    };

    static constexpr int customPreset = 5;
    static constexpr int customMinSeconds = 30;
    static constexpr int customMaxSeconds = 360;
    static constexpr int customStep = 15;

    int presetIndex() const { return _presetIndex; }
    const ShotClockPreset &preset() const { return shotClockPresets()[_presetIndex]; }
    int endSeconds() const { return _endSeconds; }
    int remaining() const { return _remaining; }
    bool running() const { return _running; }
    State state() const;
    QString statusText() const;

    // Both refused while an end runs.
    bool selectPreset(int index);
    bool setCustomSeconds(double seconds);

    void start(const QDateTime &now);
    void stop();
    Tick tick(const QDateTime &now);

private:
    int _presetIndex = 0;
    int _endSeconds = 120;
    int _remaining = 120;
    bool _running = false;
    QDateTime _deadline;
};
