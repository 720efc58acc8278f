/*
 * Declares the widget for one tool page that works out arrow figures over distance and shows them
 * as a graph or as tables. The number fields hold the main arrow's figures, and the plain members
 * hold the choices made around them: quantity, view, unit, guidelines, selected row and
 * comparison. Two row lists, one for the main arrow and one for the compared one, are kept beside
 * the widgets that present them. The public accessors expose both the live widgets and the
 * results.
 */
#pragma once

#include "data/models/arrow_profile.h"
#include "features/tools/calculators/arrow_energy_tables.h"
#include "features/tools/calculators/downrange_scale.h"
#include "features/tools/ui/calculators/downrange_chart.h"

#include <QWidget>

#include <optional>

class CollapsibleSection;
class QCheckBox;
class QScrollArea;
class NumberField;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;
class ServiceRegistry;

// The "Kinetic energy" tool: energy, momentum, speed, flight time, drop, miss from
// the aim point and wind drift every 10 yd or m, as a graph or tables, with a
// summary and an optional second arrow laid over the first.
class ArrowEnergyScreen : public QWidget
{
    Q_OBJECT
public:
    // A new screen starts at none. The comparison weight and the compared arrow's id are stored
    // apart from this mode, each in its own member.
    enum class Compare { none, weight, arrow };

    explicit ArrowEnergyScreen(ServiceRegistry &services, QWidget *parent = nullptr);

    // Hands out the live widget and not its value, so a caller can change the field through it
    // even though the accessor is const.
    NumberField *speedField() const { return _speed; }
    NumberField *weightField() const { return _weight; }
    NumberField *diameterField() const { return _diameter; }
    NumberField *zeroField() const { return _zero; }
    QLineEdit *compareSpeedField() const { return _compareSpeed; }
    DownrangeChart *chart() const { return _chart; }
    QString fletching() const { return _fletching; }
    ArrowSetup setup() const;
    // Returns a reference to the member, so a caller that needs the rows of this moment must copy
    // the handle before the screen changes. The chart tests such a handle for null before reading
    // it.
    const PerformanceRows &mainRows() const { return _mainRows; }
    const PerformanceRows &compareRows() const { return _compareRows; }
    double compareWeight() const { return _compareWeight; }
    // The result can be empty, so check it before use.
    std::optional<ArrowSetup> compareSetup() const;
    int selected() const { return _selected; }
    bool metric() const { return _metric; }
    bool tableView() const { return _table; }
    QString summary() const;
    QString tableNote() const;
    bool setupOpen() const;
    const ArrowEnergyTables &tables() const { return _tables; }

    void chooseBow(std::optional<qint64> bowId);
    void chooseArrow(std::optional<qint64> arrowId);
    void setCompare(Compare mode);
    void setCompareWeight(double grains);
    void setStat(ArrowStat stat);
    void setTableView(bool table);
    void setMetric(bool metric);
    void setGuidelines(bool on);
    void select(int index);
    // Recomputes what changed and redraws.
    void refresh();

private:
    void applyArrow(const ArrowProfile &arrow);
    QString fletchingOf(const ArrowProfile &arrow) const;
    double dragCoefficient() const;
    double zeroDistance() const;
    QString unit() const { return _metric ? QStringLiteral("m") : QStringLiteral("yd"); }
    QWidget *buildSetup();
    QWidget *buildCompare();
    QWidget *buildDownrange();
    void rebuildPickers();
    void rebuildCompare();
    void rebuildTables();
    QString readoutHtml(const QString &label, const PerformanceRow &row, const QColor &color) const;
    QColor compareColor() const;

    // Held by reference, so the registry must outlive the screen.
    ServiceRegistry &_services;
    std::optional<qint64> _bowId;
    std::optional<qint64> _arrowId;
    NumberField *_speed;
    NumberField *_weight;
    NumberField *_diameter;
    NumberField *_zero;
    QString _fletching = QStringLiteral("3 x 3 in vanes");
    ArrowStat _stat = ArrowStat::energy;
    bool _table = false;
    bool _metric = false;
    bool _guidelines = true;
    // A row index, not a distance. The chart clamps its own copy to the rows it has, so a shorter
    // list does not make it read past the end.
    int _selected = 5;
    Compare _compare = Compare::none;
    double _compareWeight = 450;
    std::optional<qint64> _compareArrowId;
    QLineEdit *_compareSpeed;
    // The calculator object. The member whose name ends in an underscore is a layout.
    ArrowEnergyTables _tables;
    PerformanceRows _mainRows;
    PerformanceRows _compareRows;

    CollapsibleSection *_setupSection;
    QVBoxLayout *_pickers;
    QVBoxLayout *_fletchingBox;
    QLabel *_fillIn;
    QWidget *_results;
    QVBoxLayout *_compareBox;
    QString _compareKey; // what the comparison controls were built for
    // Starts null, unlike the pointers around it, which have no initializer and hold no usable
    // value until the constructor assigns them. Code that reads those must not run earlier.
    QLabel *_compareWeightLabel = nullptr;
    QWidget *_compareSpeedRow;
    QLabel *_compareSpeedLabel;
    QLabel *_compareSpeedHelper;
    QLabel *_estimateNote;
    QList<QPushButton *> _statChips;
    QPushButton *_graphButton;
    QPushButton *_tableButton;
    QPushButton *_yardsButton;
    QPushButton *_metresButton;
    QLabel *_dropNote;
    QWidget *_aimBox;
    QWidget *_graphBox;
    DownrangeChart *_chart;
    QLabel *_mainReadout;
    QLabel *_compareReadout;
    QWidget *_tableBox;
    QVBoxLayout *_tables_;
    QScrollArea *_tableScroll;
    QLabel *_tableNote;
    QWidget *_guidelineBox;
    QCheckBox *_guidelineSwitch;
    QLabel *_guidelineNote;
    QLabel *_summary;
};
