#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QLabel;

// The bar under a drill's scene: a rounded 16 px track whose fill slides to the
// countdown's share over a second, and a label under it.
class CountdownBar : public QWidget
{
    Q_OBJECT
public:
    explicit CountdownBar(QWidget *parent = nullptr);

    void set(double fraction, const QString &label, bool active, bool paused);
    double fraction() const { return _target; }
    QString label() const;

private:
    class Track;
    Track *_track;
    QLabel *_label;
    double _target = 0;
};
