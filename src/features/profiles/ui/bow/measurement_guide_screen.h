#pragma once

#include "features/profiles/measurement_guide.h"
#include "widgets/rebuilt_part.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;
class ServiceRegistry;

// "Measure on the bow": the five measurements on the bow's own model; picking
// one draws its line, picking it again asks for the measured value.
class MeasurementGuideScreen : public QWidget
{
    Q_OBJECT
public:
    MeasurementGuideScreen(ServiceRegistry &services, qint64 bowId, QWidget *parent = nullptr);

    std::optional<profiles::Dim> selected() const { return _selected; }
    // A tap on a row: selects it, or opens the entry when it is already selected.
    void tapRow(profiles::Dim dim);
    void rebuild();
    QWidget *body() const { return _body; }

private:
    void _edit(profiles::Dim dim);
    QWidget *page();

    ServiceRegistry &_services;
    qint64 _bowId;
    std::optional<profiles::Dim> _selected;
    QVBoxLayout *_column;
    RebuiltBody *_body = nullptr;
};

// The entry dialog's check: nothing when `text` is a value the measurement accepts.
std::optional<QString> measuredValueProblem(profiles::Dim dim, const QString &text);
