#pragma once

#include "support/pdf/page_format.h"
#include "features/scoring/round_format.h"
#include "features/scoring/scoring_system.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

// Where the faces of a target sheet go, in inches from the top-left corner of the
// area given to layoutTargetSheet.
struct TargetSheetLayout
{
    int count = 1;
    double faceDiameterIn = 0;
    double printedDiameterIn = 0;
    double scale = 1;
    QList<QPointF> centres;

    // "Printed at 46% size: from 9.2 yd it looks like the real face from 20 yd."
    QString distanceNote(double distance, const QString &unit = QStringLiteral("yd")) const;
};

TargetSheetLayout layoutTargetSheet(const RoundFormat &format, double availableWidthIn, double availableHeightIn);
// The caller's distance for the note: metres when the format is metric, else yards,
// 20 yd when the format has no distance.
QString distanceNote(const TargetSheetLayout &layout, const RoundFormat &format);

// A blank card to fill in by hand: the end card of `format`, or with no format the 3D
// card of `system` with `targets` rows. Rows that do not fit continue on further
// pages under the repeated head row; the signature lines stand at the foot of the last.
QByteArray buildBlankScorecardPdf(const RoundFormat *format, const PageFormat &page, const ScoringSystem &system,
                                  int targets);
// The face of `format` at full size, or shrunk to fit with a note on where to stand.
QByteArray buildTargetSheetPdf(const RoundFormat &format, const PageFormat &page, bool showRingNumbers);
