#pragma once

#include "support/coalesced_call.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

#include <vector>

class AdaptiveSections;
class MoreSection;
class ServiceRegistry;
class QVBoxLayout;
class ToolTile;

// The list of tools (the master pane of the Tools section): grouped tiles whose
// wording follows hint mode, the "Start here" path for a new setup and the glossary.
// Rebuilt whenever the archer, the bows or the display settings change.
class ToolsList : public QWidget
{
    Q_OBJECT
public:
    explicit ToolsList(ServiceRegistry &services, QWidget *parent = nullptr);

    // The tiles currently built, in list order (those in a folded section included).
    QList<ToolTile *> tiles() const;
    ToolTile *tile(const QString &title) const;
    // The tile titles of a section ("Ballistics", "Bow work", "More tools") as last built.
    QStringList sectionTiles(const QString &section) const { return _sectionTiles.value(section); }
    bool showsStartHere() const { return _startHere != nullptr; }
    bool showsMoreTools() const { return _more != nullptr; }

    void rebuild();

protected:
    // Colours are taken when the tiles and the "Start here" card are built: a new palette
    // (a theme switch, the system's light or dark) builds them again.
    void changeEvent(QEvent *event) override;

private:
    void open(QWidget *page);
    void openGlossary();
    QWidget *startHereCard();
    QList<QWidget *> ballistics(bool hints, bool hasBow);
    QList<QWidget *> bowWork(bool hints, bool hasBow);
    QList<QWidget *> moreTools(bool hasBow);

    ServiceRegistry &_services;
    QVBoxLayout *_column;
    AdaptiveSections *_sections = nullptr;
    std::vector<QWidget *> _shown; // the views _sections shows, in order
    QWidget *_startHere = nullptr;
    MoreSection *_more = nullptr;
    QMap<QString, QStringList> _sectionTiles;
    CoalescedCall _repaletted{this, [this] { rebuild(); }};
};

// The page of the Tools section: the tools list beside the chosen tool on wide
// windows (the sight tape until another is chosen), or alone on narrow ones.
class ToolsScreen : public MasterDetail
{
    Q_OBJECT
public:
    explicit ToolsScreen(ServiceRegistry &services, QWidget *parent = nullptr);
    ToolsList *list() const { return _list; }

private:
    ToolsList *_list;
};
