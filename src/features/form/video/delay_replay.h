#pragma once

#include "platform/replay_camera.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

enum class ReplayState { idle };

// "ReplayState." and the value's name.
QString replayStateText(ReplayState state);

// The delayed replay: the chosen delay and the state, over its camera. Only the
// delay can change in this build.
class DelayReplay : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds defaultDelay{10};

    explicit DelayReplay(std::unique_ptr<ReplayCamera> camera, QObject *parent = nullptr);
    ~DelayReplay() override;

    std::chrono::seconds delay() const { return _delay; }
    void setDelay(std::chrono::seconds delay);
    ReplayState state() const { return _state; }
    const ReplayCamera *camera() const { return _camera.get(); }

signals:
    void changed();

private:
    std::unique_ptr<ReplayCamera> _camera;
    std::chrono::seconds _delay = defaultDelay;
    ReplayState _state = ReplayState::idle;
};
