#pragma once

#include "data/models/bow_profile.h"
#include "data/models/distance_unit.h"

#include <QWidget>

#include <functional>
#include <optional>

class AdaptiveSheet;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class ServiceRegistry;

// The log sheet's content: distance with its unit, sight setting and notes. Save
// checks both numbers and closes the sheet only when they pass.
class LogSightMarkForm : public QWidget
{
    Q_OBJECT
public:
    LogSightMarkForm(AdaptiveSheet &sheet, const BowProfile &bow, std::optional<double> initialDistance,
                     QWidget *parent = nullptr);

    QLineEdit *distanceEdit() const { return _distance; }
    QLineEdit *markEdit() const { return _mark; }
    QPlainTextEdit *notesEdit() const { return _notes; }
    QString distanceError() const;
    QString markError() const;
    DistanceUnit unit() const { return _unit; }
    void chooseUnit(DistanceUnit unit);
    void save();

private:
    void refreshLabels();

    AdaptiveSheet &_sheet;
    DistanceUnit _unit = DistanceUnit::yards;
    QLineEdit *_distance;
    QLineEdit *_mark;
    QPlainTextEdit *_notes;
    QLabel *_distanceLabel;
    QLabel *_markLabel;
    QLabel *_distanceError;
    QLabel *_markError;
};

// Opens the log sheet for `bow` (which has an id) over `context`; a save adds one
// mark for that bow, while `context` is still shown. `done` runs after the sheet
// has closed and any save has finished.
AdaptiveSheet *showLogSightMarkSheet(QWidget *context, ServiceRegistry &services, const BowProfile &bow,
                                     std::optional<double> initialDistance = std::nullopt,
                                     std::function<void()> done = {});
