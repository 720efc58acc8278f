#pragma once

#include "support/kit/waiting_remarks.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;

// One frame of the waiting animation: an arrow flying into a target, at progress t of
// its 2.2 s cycle.
struct ArrowTargetColors
{
    QColor ink;
    QColor accent;
    QColor ring;
};
void paintArrowTarget(QPainter &painter, const QSizeF &size, double t, const ArrowTargetColors &colors);

// The one waiting view of long jobs: the animation, the message, after a while a
// light-hearted remark that changes by stage, and an optional stop button.
class AnalysisProgress : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cycleMs = 2200;
    static constexpr double stillFrame = 0.62;

    struct Options
    {
        QString message;
        bool compact = false;
        int firstAsideSeconds = 10;
        int secondAsideSeconds = 30;
        int thirdAsideSeconds = 60;
        bool poseLines = false;
        std::function<void()> onStop;
        QString stopLabel = QStringLiteral("Stop waiting");
        std::optional<quint32> seed; // a random one when not given
        bool ownTicks = true;        // false: the caller calls tick() every second
    };

    explicit AnalysisProgress(Options options, QWidget *parent = nullptr);

    // One second more of waiting.
    void tick();
    qint64 seconds() const { return _seconds; }
    quint32 seed() const { return _seed; }
    std::optional<QString> remark() const;
    // The text read out by accessibility: the message, and the remark when there is one.
    QString liveLabel() const;
    // The frame shown: the animation's progress, or the still frame with reduced motion.
    double frame() const;
    bool animating() const;
    QPushButton *stopButton() const { return _stop; }
    QLabel *remarkLabel() const { return _aside; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyMotion();
    void refresh();

    Options _options;
    WaitingRemarks _remarks;
    quint32 _seed;
    qint64 _seconds = 0;
    QWidget *_canvas;
    QLabel *_message;
    QLabel *_aside;
    QPushButton *_stop = nullptr;
    QTimer *_timer;
    QVariantAnimation *_animation;
};

// Lays a compact waiting view over a page while it is busy.
class AnalysisOverlay : public QWidget
{
    Q_OBJECT
public:
    AnalysisOverlay(QWidget *child, const QString &message, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return _layer != nullptr; }
    AnalysisProgress *progress() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_child;
    QString _message;
    QWidget *_layer = nullptr;
};
