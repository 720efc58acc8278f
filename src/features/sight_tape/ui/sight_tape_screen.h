#pragma once

#include "features/sight_tape/ballistics_panel.h"
#include "features/sight_tape/sight_tape_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class NumberField;
class RebuiltPart;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ServiceRegistry;
class ThemeSettings;
class ProfileRepository;
class ArcherRepository;

// The pages and sheets the sight tape screen opens that other parts of the program
// provide. Each entry has a working default; tests put stand-ins in place.
struct SightTapeNeighbours
{
    // The forms open over `context` and these return at once; `added` gets the new
    // row's id once it is saved, while `context` lives.
    std::function<void(QWidget *context, std::function<void(qint64 id)> added)> addBow;
    // "Create bow profile": the form for a new bow that starts from `typed`.
    std::function<void(QWidget *context, const BowProfile &typed, std::function<void(qint64 id)> added)> createBow;
    std::function<void(QWidget *context, std::function<void(qint64 id)> added)> addArrow;
    // Opens the measuring page of the bow; `closed` runs when the page has gone.
    std::function<void(QWidget *context, qint64 bowId, std::function<void()> closed)> measureOnBow;
    std::function<void(QWidget *context, const TapeLayout &layout, const QString &title)> showLabelPrinterSheet;
    // The questions open without waiting and answer while `context` lives.
    // "Save tape": `create` runs on "Create bow profile".
    std::function<void(QWidget *context, std::function<void()> create)> confirmCreateBow;
    // The naming dialog: `named` gets the name; "Cancel" gives nothing.
    std::function<void(QWidget *context, const QString &defaultName, std::function<void(const QString &name)> named)>
        askTapeName;
};

// The sight tape tool: bow, arrow, air and sight in; a live preview of the tape; its
// style; saving, printing and exporting it. The logic lives in SightTapeController.
class SightTapeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SightTapeScreen(ServiceRegistry &services, TimerScheduler *timers = nullptr,
                             TapeAirSource *air = nullptr, SightTapeNeighbours neighbours = {},
                             QWidget *parent = nullptr);
    ~SightTapeScreen() override;

    SightTapeController &controller() { return *_controller; }
    NumberField *field(TapeField f) const;
    QWidget *preview() const { return _previewHost; }
    QPushButton *button(const QString &text) const;
    bool busy() const { return _busy; }

    void save();
    // After the bow is settled: the name, then the stored tape.
    void askTapeName();
    void storeTape(const QString &name);
    void print(bool share);
    void printLabelTape();
    void exportSvg();
    // Builds the form again at once (a theme switch in tests).
    void buildFormForTest();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The whole form; the form part calls it for every build.
    QWidget *buildForm();
    // Builds the form anew once the signal being handled is over (see RebuiltPart).
    void rebuildForm();
    void refresh();
    void rebuildResults();
    void rebuildPreview();
    // The preview column's width for the tape style and the page's width.
    void sizePreviewColumn();
    // The preview's pixels per inch for the tape style and the page's width.
    double previewScale() const;
    void setStyle(const TapeStyle &style);
    TapeStyle style() const;
    void showMessage(const TapeMessage &message);
    QWidget *equipmentSection();
    QWidget *ballisticsSection();
    QWidget *rangeSection();
    QWidget *sightNumbersSection();
    QWidget *calibrationSection();
    QWidget *sizeSection();
    QWidget *marksSection();
    QWidget *shadingSection();
    QWidget *outputSection();
    QWidget *numberField(TapeField f, const QString &helpTerm);

    ServiceRegistry &_services;
    ThemeSettings &_theme;
    ProfileRepository &_profiles;
    ArcherRepository &_archers;
    std::unique_ptr<TimerScheduler> _ownTimers;
    TimerScheduler *_timers;
    std::unique_ptr<TapeAirSource> _ownAir;
    SightTapeNeighbours _neighbours;
    std::unique_ptr<SightTapeController> _controller;
    std::map<TapeField, NumberField *> _fields;
    QScrollArea *_previewScroll = nullptr;
    QWidget *_previewHost = nullptr;
    QScrollArea *_formScroll = nullptr;
    RebuiltPart *_form = nullptr;
    QVBoxLayout *_results = nullptr;
    QWidget *_resultsHost = nullptr;
    QList<QPushButton *> _outputs;
    QLabel *_busyLabel = nullptr;
    bool _busy = false;
    bool _sharing = false; // the PDF being built is shared, else printed
    std::optional<std::vector<TapeMark>> _shownTape;
    TapeStyle _shownStyle;
    bool _shownDial = false;
    bool _building = false;
    bool _previewRescaleQueued = false;
    BallisticsInputs _panelInputs;
};
