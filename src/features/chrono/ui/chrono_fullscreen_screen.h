#pragma once

#include "features/chrono/screen/chrono_fullscreen_state.h"

#include <QDialog>

class EnvelopeChart;
class QLabel;
class QPushButton;
class QSlider;
class RangeSlider;

// The envelope chart across a whole window with the sensitivity and scope sliders.
// `accept` hands back `state().pop()` (the close button); a rejection (Escape, the
// window's close) hands back nothing.
class ChronoFullscreenScreen : public QDialog
{
    Q_OBJECT
public:
    ChronoFullscreenScreen(ChronoFullscreenState state, QWidget *parent = nullptr);

    ChronoFullscreenState &state() { return _state; }
    QSlider *sensitivitySlider() const { return _sensitivity; }
    QPushButton *resetButton() const { return _reset; }
    RangeSlider *scopeSlider() const { return _range; }
    void close_() { accept(); }
    void moveScope(double from, double to);

private:
    void refresh();

    ChronoFullscreenState _state;
    EnvelopeChart *_chart = nullptr;
    QSlider *_sensitivity = nullptr;
    QLabel *_sensitivityValue = nullptr;
    RangeSlider *_range = nullptr;
    QLabel *_fromLabel = nullptr;
    QLabel *_toLabel = nullptr;
    QPushButton *_reset = nullptr;
    bool _refreshing = false;
};
