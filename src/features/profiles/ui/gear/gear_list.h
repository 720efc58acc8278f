#pragma once

#include "data/models/archer_profile.h"
#include "data/models/sight_tape.h"
#include "support/coalesced_call.h"
#include "widgets/kept_widgets.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QVBoxLayout;
class ServiceRegistry;
class AdaptiveSheet;
class GestureRow;

// The equipment list of the gear page: what is in use, accessories without a bow,
// bows, arrows, saved tapes and the catalog state. Each section of rows can enter a
// selection mode of its own for a batch delete. Redrawn whenever the archers,
// profiles or catalogs change: a bow or arrow row that shows what it showed stays, and
// the catalog card is brought up to date in place.
class GearList : public QWidget
{
    Q_OBJECT
public:
    enum class Section { accessories, bows, arrows, tapes };

    explicit GearList(ServiceRegistry &services, QWidget *parent = nullptr);

    // The ids selected in a section, in the order they were added.
    const QList<qint64> &selection(Section section) const { return _selection[index(section)]; }
    void toggle(Section section, qint64 id);
    void clearSelection(Section section);
    // The section header's "Select", "Select all" or "None".
    void selectAction(Section section);
    // Asks, then deletes every selected row of the section one after another.
    QDialog *batchDelete(Section section);
    // The picker of the active bow (`bow`) or arrow.
    AdaptiveSheet *pickActive(bool bow);
    AdaptiveSheet *showTape(const SightTape &tape);

    void rebuild();

private:
    static std::size_t index(Section section) { return std::size_t(section); }
    QList<qint64> idsOf(Section section) const;
    QWidget *sectionHeader(const QString &title, Section section, const QList<qint64> &ids, QWidget *fallback);
    QWidget *selectionBar(Section section);
    // The check box that adds a row to its section's selection or takes it out.
    QWidget *selectionCheck(Section section, qint64 id);
    // The controls at the end of a row: its selection check box while the section
    // selects, else a Delete button that runs `askDelete`, then what `own` makes.
    QList<QWidget *> rowControls(Section section, qint64 id, const std::function<void()> &askDelete,
                                 const std::function<QList<QWidget *>()> &own);
    // A row of a section around `content`: a long press, or a tap while the section
    // selects, adds it to the selection or takes it out; a tap otherwise runs `open`.
    GestureRow *selectableRow(Section section, qint64 id, QWidget *content, const std::function<void()> &open);
    void applyActive(qint64 archerId, bool bow, qint64 chosen);

    std::vector<QWidget *> inUse(const ArcherProfile &archer);
    std::vector<QWidget *> accessories(const ArcherProfile &archer);
    std::vector<QWidget *> bows(const std::optional<ArcherProfile> &archer);
    std::vector<QWidget *> arrows(const std::optional<ArcherProfile> &archer);
    std::vector<QWidget *> tapes();
    std::vector<QWidget *> catalogs();

    ServiceRegistry &_services;
    std::array<QList<qint64>, 4> _selection;
    QVBoxLayout *_column;
    QPointer<QWidget> _sections;
    KeptWidgets _rows; // the bow and arrow rows, under what each shows, and the catalog card
    std::vector<QPointer<QWidget>> _made; // the other parts of the last build
    CoalescedCall _rebuildSoon{this, [this] { rebuild(); }};
};
