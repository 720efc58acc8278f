#pragma once

#include "bow3d/bow_types.h"
#include "data/models/archer_profile.h"
#include "data/models/archery_event.h"
#include "data/models/maintenance_reminder.h"
#include "features/home/home_place.h"
#include "widgets/kept_widgets.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class AdaptiveSections;
class BowViewer;
class QVBoxLayout;
class ServiceRegistry;

// The Home section's root: the streak and profile buttons, the getting-started card,
// the active bow in 3D, the last rounds and the events column with its calendar. Its
// state is the month shown, the day picked and the home place; everything else is
// read afresh from the ten watched stores, whose notifications within one turn of the
// event loop give one rebuild. A rebuild makes only the parts that read a store that
// changed, and in the events column only the items whose content changed.
class HomeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HomeScreen(ServiceRegistry &services, QWidget *parent = nullptr);

    // One build from the stores as they are now.
    void rebuild();

    const QDate &monthShown() const { return _monthShown; }
    const std::optional<QDate> &selectedDay() const { return _selectedDay; }
    const HomePlace &place() const { return _place; }
    int builds() const { return _builds; }
    BowViewer *bowViewer() const;
    // The active archer's gear dialog, for the dashboard's "Change" and the checklist.
    void pickGear();
    void switchProfile();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The parts of the page, each rebuilt only when what it reads has changed.
    enum Part : unsigned {
        TitlePart = 1,     // the streak and the profile button
        DashboardPart = 2, // the active gear and the last rounds
        EventsPart = 4,    // the events column
        AllParts = 7
    };
    void queueRebuild(unsigned parts = AllParts);
    void rebuildParts(unsigned parts);
    void newPage();
    QDate today() const;
    QWidget *titleBar(const ArcherProfile &archer, int streak);
    std::vector<QWidget *> leftItems(const ArcherProfile &archer);
    QWidget *activeGear(const ArcherProfile &archer);
    QWidget *recentScores(const ArcherProfile &archer);
    std::vector<QWidget *> rightItems(const ArcherProfile &archer);
    void markDone(const MaintenanceReminder &reminder, QWidget *pressed);
    void toggleMark(const ArcheryEvent &event, QWidget *pressed);
    // A control on a row of the events column, known by what the row stands for, so
    // that the next build finds the one made in its place.
    struct RowControl
    {
        QString rowName;     // the row's object name ("eventRow")
        QString rowKey;      // what the row stands for
        QString controlName; // the control's object name ("eventStar")
    };
    std::optional<RowControl> rowControlOf(const QWidget *control) const;
    QWidget *findRowControl(const RowControl &place) const;
    // Where a control was pressed: the next build keeps its row's control at the same
    // place in the view (under the pointer).
    struct PressedPlace
    {
        RowControl control;
        int viewY = 0; // its top in the list's view
    };
    void notePressed(QWidget *pressed);
    void startFirstRefresh();

    ServiceRegistry &_services;
    QDate _monthShown;
    std::optional<QDate> _selectedDay;
    HomePlace _place;

    QVBoxLayout *_layout;
    QPointer<QWidget> _page;
    QPointer<QWidget> _title;
    QPointer<AdaptiveSections> _list;
    QPointer<QWidget> _gettingStarted;
    std::vector<QPointer<QWidget>> _dashboard;
    std::vector<QWidget *> _events;
    KeptWidgets _keptEvents;
    std::optional<qint64> _archerId;
    int _streak = 0;
    QPointer<BowViewer> _viewer;
    std::optional<BowSpec> _viewerSpec;
    bool _viewerDark = false;
    std::optional<QDate> _calendarFocus;
    // Where the keys were before a Done that is undone, and whether by keyboard.
    std::optional<std::pair<RowControl, bool>> _keysToGiveBack;
    std::optional<PressedPlace> _pressed;
    std::vector<QPointer<QWidget>> _items; // the list's items, in their order, as last set
    bool _queued = false;
    unsigned _dirty = 0;
    bool _freshPage = false; // the theme changed: every part is made anew
    bool _shownOnce = false;
    int _builds = 0;
};
