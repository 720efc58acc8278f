#pragma once

#include "ballistics/trajectory_engine.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A list row of the ballistics tools: leading text, title, subtitle and trailing text.
struct PanelRow
{
    QString leading;
    QString title;
    QString subtitle;
    QString trailing;
};

// The texts of the panel's inputs as the archer typed them.
struct BallisticsInputs
{
    QString cutDistance = QStringLiteral("40");
    QString cutAngle = QStringLiteral("20");
    QString windSpeed = QStringLiteral("10");
    double clock = 3;
    QString todayDa;
    QString zoneSize;
    QString pins = QStringLiteral("20, 30, 40, 50, 60");
};

// Everything the ballistics tools show, worked out from the tape's flight model.
struct BallisticsPanel
{
    QString unit;
    QString cutTitle;
    QString cutSubtitle;
    QString crosswindLine;
    std::vector<PanelRow> windRows;
    QStringList downrangeHead;
    std::vector<QStringList> downrangeRows;
    QString launchNote;
    QStringList cutHead;
    std::vector<QStringList> cutRows;
    QString todayCaption;
    bool fullShotOutOfReach = false;
    QString fullShotTitle;
    std::vector<PanelRow> fullShotRows;
    bool forgivenessOutOfReach = false;
    QString forgivenessTitle;
    QString forgivenessSubtitle;
    QString noPins; // set when no pins were read
    std::vector<PanelRow> pinRows;
    std::vector<PanelRow> holdRows;

    // `maxDistance` is the Farthest field's number (80 when blank), clamped to 1..300.
    static BallisticsPanel build(const TrajectoryEngine &engine, bool metric, double maxDistance,
                                 const BallisticsInputs &inputs);
    static QString clockText(int clock);
    static std::vector<double> holdDistances(const std::vector<double> &pins, double maxDistance);
    static std::vector<double> rowDistances(double maxDistance);
};
