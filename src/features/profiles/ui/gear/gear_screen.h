#pragma once

#include <QWidget>

#include <optional>

class BrandAppBar;
class GearList;
class MasterDetail;
class QVBoxLayout;
class ServiceRegistry;

// The gear page: the equipment list beside the bow page of the bow in use (side by
// side from 1000 wide, else the list alone with details as full pages).
class GearScreen : public QWidget
{
    Q_OBJECT
public:
    explicit GearScreen(ServiceRegistry &services, QWidget *parent = nullptr);

    GearList *list() const { return _list; }
    MasterDetail *panes() const { return _panes; }
    BrandAppBar *bar() const { return _bar; }

private:
    // The app bar, with the active archer's name at its right; built anew when the
    // active archer or their name changes.
    void buildBar();

    ServiceRegistry &_services;
    QVBoxLayout *_masterColumn;
    BrandAppBar *_bar = nullptr;
    std::optional<QString> _barName;
    GearList *_list;
    MasterDetail *_panes;
};

// The gear page's first detail: the bow page of the active archer's bow, else of
// the first bow, else a hint to add one. Follows a change of the active bow.
class GearInitial : public QWidget
{
    Q_OBJECT
public:
    explicit GearInitial(ServiceRegistry &services, QWidget *parent = nullptr);
    std::optional<qint64> shownBowId() const { return _bowId; }

private:
    void refresh();

    ServiceRegistry &_services;
    std::optional<qint64> _bowId;
    bool _built = false;
    QWidget *_page = nullptr;
};

