#pragma once

#include "features/clubs/club_directory.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class ClubCardDelegate;
class ClubListModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class ServiceRegistry;

// "Clubs & pro shops": the shared directory, searched, narrowed to clubs or shops
// and to the active archer's travel radius, sorted by distance once the home
// place is known. Entries are starred, opened for details and added here.
// Opening it reloads the directory; Refresh (F5) reloads it again.
class ClubDirectoryScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ClubDirectoryScreen(ServiceRegistry &services, QWidget *parent = nullptr);

    void setQuery(const QString &query);
    void setKindFilter(clubs::KindFilter kind);
    void setNearOnly(bool on);
    void reload();

    QLineEdit *searchField() const { return _search; }
    QListView *list() const { return _list; }
    ClubListModel *model() const { return _model; }
    // The distance chip while it is offered; none otherwise.
    QPushButton *nearChip() const { return _chip; }
    bool spinnerShown() const;
    // The line shown when no entry is listed, or empty.
    QString emptyText() const;
    std::optional<QString> errorText() const;
    std::optional<clubs::Position> home() const { return _home; }

    void _resolveHome();
    void redraw();

private:
    void buildHeader();
    void openEntry(int row);
    void toggleStar(int row);

    ServiceRegistry &_services;
    QString _query;
    clubs::KindFilter _kind = clubs::KindFilter::all;
    bool _nearOnly = false;
    std::optional<clubs::Position> _home;
    std::optional<QString> _homePlace;
    clubs::HomeLookup _lookup = clubs::HomeLookup::found;
    bool _redrawQueued = false;

    QLineEdit *_search;
    QWidget *_chipRow;
    QPushButton *_chip = nullptr;
    QWidget *_spinner;
    QWidget *_errorRow;
    QLabel *_errorLabel;
    QPushButton *_retry;
    QLabel *_empty;
    QListView *_list;
    ClubListModel *_model;
    ClubCardDelegate *_delegate;
};

// Fills the page table's club directory entry.
void registerClubPages(ServiceRegistry &registry);
