#pragma once

// Brackets one use of the microphone. A desktop needs no audio session, so `begin`
// reports false and `end` does nothing; both are safe in any order, any number of times.
class MicSession
{
public:
    bool begin() { return _active; }
    void end() {}

private:
    bool _active = false;
};

// The accelerometer shot detector that sits beside the microphone. A desktop has no
// accelerometer to feed it: it is created, stopped and disposed, never started.
class ShotSensor
{
public:
    double thresholdMs2() const { return _threshold; }
    int windowMs() const { return _windowMs; }
    const char *unit() const { return "m/s²"; }
    bool running() const { return _running; }
    bool disposed() const { return _disposed; }

    void stop() { _running = false; }
    void dispose()
    {
        stop();
        _disposed = true;
    }

private:
    double _threshold = 6.0;
    int _windowMs = 400;
    bool _running = false;
    bool _disposed = false;
};
