#pragma once

#include <QWidget>

// A horizontal slider with two handles on one track that pick a span
// [lower, upper] between minimum and maximum. Dragging or clicking moves the
// nearer handle; with focus, Left/Right (and Down/Up) step the focused handle,
// PageUp/PageDown step it by a tenth of the range, Home/End send it to its
// limit, and Tab toggles between the handles before leaving the widget.
class RangeSlider : public QWidget
{
    Q_OBJECT
public:
    enum class Handle { lower, upper };

    explicit RangeSlider(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return _min; }
    int maximum() const { return _max; }
    // Sets both values, swapped when given out of order and clamped to the range.
    void setValues(int lower, int upper);
    int lower() const { return _lower; }
    int upper() const { return _upper; }
    Handle focusedHandle() const { return _focused; }
    void setFocusedHandle(Handle h);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Every change of either value, while dragging too.
    void valuesChanged(int lower, int upper);
    // A finished move: the mouse let go after a drag, or one key step.
    void valuesCommitted(int lower, int upper);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    int valueAt(double x) const;
    double xOf(int value) const;
    void moveHandle(Handle h, int value);

    int _min = 0;
    int _max = 100;
    int _lower = 0;
    int _upper = 100;
    Handle _focused = Handle::lower;
    bool _dragging = false;
    bool _moved = false;
};
