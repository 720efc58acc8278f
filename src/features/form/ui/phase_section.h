#pragma once

#include "data/models/draw_cycle_entry.h"

#include <QFrame>

class QAbstractButton;

// The card of one draw phase: its dial, name and weakest metric; opens to the phase's
// metric cards. The weakest phase is drawn in the error-container colours and starts open.
class PhaseSection : public QFrame
{
    Q_OBJECT
public:
    PhaseSection(const DrawPhaseResult &phase, bool weakest, QWidget *parent = nullptr);
    bool isExpanded() const;
    QAbstractButton *header() const { return _header; }

private:
    QAbstractButton *_header;
    QWidget *_details;
};
