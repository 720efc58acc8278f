#pragma once

#include "features/tuning/yoke_twists.h"

#include <QFrame>

class QVBoxLayout;

// The card that keeps a bow's yoke twist counts on the yoke steps of a session.
class YokeTuneTracker : public QFrame
{
    Q_OBJECT
public:
    YokeTuneTracker(AppDatabase &db, qint64 bowId, const Clock &clock, QWidget *parent = nullptr);

    const YokeTwists &twists() const { return _twists; }
    // Asks before zeroing a cam (non-blocking); the dialog, for tests.
    QDialog *_resetCam(YokeTwists::Cam cam);

private:
    void rebuild();
    QWidget *camRow(YokeTwists::Cam cam);
    QWidget *legCounter(YokeTwists::Cam cam, YokeTwists::Leg leg);

    YokeTwists _twists;
    QVBoxLayout *_column;
    QWidget *_body = nullptr;
};
