#pragma once

#include "features/tools/calculators/equipment_costs.h"

#include <QWidget>

class ServiceRegistry;
class QToolButton;
class QVBoxLayout;

// What the archer has spent on bows and gear: total, this year, by category and
// each purchase, with year and category filters. Only reads.
class EquipmentCostScreen : public QWidget
{
    Q_OBJECT
public:
    explicit EquipmentCostScreen(ServiceRegistry &services, int currentYear = QDate::currentDate().year(),
                                 QWidget *parent = nullptr);

    const CostSummary &summary() const { return _summary; }
    const PurchaseFilter &filter() const { return _filter; }
    bool filterPanelShown() const { return _panel; }
    QToolButton *filterButton() const { return _filterButton; }

    void toggleYear(int year);
    void toggleCategory(const QString &category);
    void clearFilters();
    void toggleFilterPanel();

private:
    void rebuild();
    QWidget *filterPanel();
    QWidget *summaryCard() const;

    ServiceRegistry &_services;
    int _currentYear;
    PurchaseFilter _filter;
    bool _panel = false;
    CostSummary _summary;
    QToolButton *_filterButton;
    QVBoxLayout *_content;
};
