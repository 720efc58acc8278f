/*
 * Holds the inputs of a spine calculation and the ranked shaft list that follows from them. The
 * number fields, cam, finger flag, bow id and category are the state, and redraw() is the public
 * step that works the ranking out again. The accessors for fields, model and view hand out the
 * live objects, so a caller that edits a field acts on the screen itself.
 */
#pragma once

#include "data/models/bow_profile.h"
#include "features/tools/calculators/spine_advice.h"
#include "features/tools/ui/calculators/ranked_shafts_view.h"

#include <QWidget>

#include <optional>

class NumberField;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ServiceRegistry;

// Turns a bow setup into an effective draw weight and a spine target, and ranks
// every catalog shaft by how near its closest spine comes; a shaft joins the
// archer's arrows in one tap. Remembers its inputs.
class SpineSelectorScreen : public QWidget
{
    Q_OBJECT
public:
    // Keeps a reference to `services`, so the registry must outlive the screen. `bow` may be
    // empty.
    SpineSelectorScreen(ServiceRegistry &services, std::optional<BowProfile> bow, QWidget *parent = nullptr);

    NumberField *weightField() const { return _weight; }
    NumberField *lengthField() const { return _length; }
    NumberField *pointField() const { return _point; }
    NumberField *insertField() const { return _insert; }
    NumberField *knownSpeedField() const { return _knownSpeed; }
    NumberField *knownWeightField() const { return _knownWeight; }
    RankedShaftModel *shafts() const { return _model; }
    RankedShaftView *shaftView() const { return _view; }
    std::optional<qint64> bowId() const { return _bowId; }
    SpineInputs inputs() const;
    QString resultTitle() const;
    QString guidanceText() const;
    QStringList plausibilityLines() const { return _plausibility; }
    bool lengthNoteShown() const;
    // The reference points into the screen: copy the value to keep it past the screen's life or a
    // change of category.
    const std::optional<QString> &category() const { return _category; }

    void chooseBow(std::optional<qint64> bowId);
    void setCam(CamType cam);
    void setFingers(bool on);
    void setCategory(const std::optional<QString> &category);
    void addToArrows(int row);
    // Recomputes the ranking and redraws.
    void redraw();

private:
    void applyBow(const std::optional<BowProfile> &bow);
    void rebuildPickers();
    void placePinnedHeader();

    ServiceRegistry &_services;
    std::optional<qint64> _bowId;
    CamType _cam = CamType::medium;
    bool _fingers = false;
    std::optional<QString> _category;
    NumberField *_weight;
    NumberField *_length;
    NumberField *_point;
    NumberField *_insert;
    NumberField *_knownSpeed;
    NumberField *_knownWeight;
    QVBoxLayout *_pickers;
    QLabel *_forLine;
    QLabel *_lengthNote;
    QVBoxLayout *_result;
    // This and the guidance label start null, while the pointers without an initializer hold no
    // usable value until the constructor sets them.
    QLabel *_resultTitle = nullptr;
    QLabel *_guidance = nullptr;
    QStringList _plausibility;
    QWidget *_header;
    QWidget *_pinned;
    QScrollArea *_scroll;
    QLabel *_nothing;
    RankedShaftModel *_model;
    RankedShaftView *_view;
};
