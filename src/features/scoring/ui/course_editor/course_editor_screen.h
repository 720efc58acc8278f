#pragma once

#include "data/course_repository.h"
#include "widgets/navigation_stack.h"
#include "widgets/option_picker.h"
#include "widgets/unsaved_input.h"

#include <QWidget>

#include <functional>
#include <optional>

class FormActions;
class LocationField;
class ModelCard;
class PhotoField;
class PictureCache;
class QButtonGroup;
class NumberField;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class ServiceRegistry;

// The favourite clubs of the active archer, by name, location and notes.
struct FavoriteClub
{
    QString name;
    QString location;
    QString notes;
};

// One station of a course in its sheet: animal, maker's model, yardage, terrain and
// angle, presentation, stake, photo and notes.
class CourseTargetSheet : public QWidget
{
    Q_OBJECT
public:
    CourseTargetSheet(const std::optional<CourseTarget> &target, int position,
                      std::function<void(const CourseTarget &)> onSave, std::function<void()> onCancel,
                      QWidget *parent = nullptr, PictureCache *pictures = nullptr);

    // Closes with the station, or shows the error line and stays.
    void save();
    void setAnimal(const QString &animal);
    void chooseModel(const std::optional<QString> &catalogId);
    void openModelPicker();
    QString modelTitle() const;
    QString modelSubtitle() const;
    // The card of the chosen model; it opens the picker only while the animal has models.
    QWidget *modelCard() const;
    bool modelCardTappable() const;
    const std::optional<QString> &catalogId() const { return _catalogId; }
    QLineEdit *yards() const;
    QLineEdit *angle() const;
    NumberField *yardsField() const { return _yards; }
    NumberField *angleField() const { return _angle; }
    OptionPickerFieldBase *animalField() const { return _animalField; }
    OptionPickerFieldBase *terrainField() const { return _terrainField; }
    OptionPickerFieldBase *facingField() const { return _facingField; }
    QLineEdit *label() const { return _label; }
    QLabel *errorLabel() const { return _error; }

private:
    void refreshModel();

    std::optional<CourseTarget> _target;
    int _position;
    std::function<void(const CourseTarget &)> _onSave;
    std::function<void()> _onCancel;
    PictureCache *_pictures; // the shared cache when null
    QString _animal;
    std::optional<QString> _catalogId;
    std::optional<QString> _photo;
    QString _terrain;
    QString _facing;
    OptionPickerField<QString> *_animalField;
    NumberField *_yards;
    ModelCard *_model;
    QLineEdit *_label;
    OptionPickerField<QString> *_terrainField;
    NumberField *_angle;
    OptionPickerField<QString> *_facingField;
    QLineEdit *_stake;
    QLineEdit *_notes;
    QLabel *_error;
};

// Creates or edits one course: name, club, location, scoring system, notes, photo and
// its stations in shooting order. Nothing is written until Save.
class CourseEditorScreen : public QWidget, public BackGuard, public UnsavedInput
{
    Q_OBJECT
public:
    // None or a course without an id: a new course (a prefilled one keeps its fields).
    CourseEditorScreen(ServiceRegistry &registry, std::optional<Course> course,
                       std::function<QList<FavoriteClub>()> favorites = {}, QWidget *parent = nullptr);

    QString title() const;
    bool dirty() const;
    QString snapshot() const;
    const QList<CourseTarget> &targets() const { return _targets; }
    QList<FavoriteClub> favoriteClubs() const;
    void chooseClub(const FavoriteClub &club);

    void setName(const QString &name);
    void setSystem(const QString &system);
    // Adds (index none) or replaces a station, as the sheet returns it.
    void applyTarget(std::optional<int> index, const CourseTarget &target);
    void removeTarget(int index);
    void moveTarget(int from, int to);
    // Moves the station at `index` one place up (-1) or down (+1), as its row's
    // buttons and Alt+Up/Down do; the keys go with it, to the control of its row
    // named `keysOn` (the list itself when that is no control of the row).
    void stepTarget(int index, int step, const QString &keysOn);
    void editTarget(std::optional<int> index);
    // Checks and stores the course, then leaves; false when it was not stored (the
    // problem shows).
    bool save();
    // Cancel and every other request to leave (the back button, Escape, the
    // platform's back action come through the page stack): asks first when there
    // are changes.
    void requestLeave();
    void backRequested() override { requestLeave(); }

    // Changes not saved, while the editor is open (a page closed on its way out holds none).
    bool hasUnsavedInput() const override;
    bool saveUnsavedInput() override { return save(); }

    // What a Save of a course without targets says.
    static constexpr const char *noTargetsMessage = "Add at least one target to save this course.";

    FormActions *actions() const { return _actions; }
    QLabel *nameError() const { return _nameError; }
    QLabel *targetsError() const { return _targetsError; }
    QLabel *header() const { return _header; }
    QLineEdit *clubField() const { return _club; }
    QLineEdit *notesField() const { return _notes; }
    // The favourite clubs of the active archer, rebuilt when the club list or the
    // archers change; null while there are none (and always for a stored course).
    QWidget *favoritesSection() const { return _favorites; }
    void refreshFavorites();

private:
    void showNameError(const std::optional<QString> &message);
    void showTargetsError(const std::optional<QString> &message);
    void refreshTargets();
    // The row of the station list that `widget` is, or lies in; the list's current
    // row for the list itself; -1 elsewhere.
    int targetRowOf(const QWidget *widget) const;
    void refreshChipSelection();
    void leave();
    Course edited() const;

    ServiceRegistry &_registry;
    std::optional<Course> _course;
    std::function<QList<FavoriteClub>()> _favoriteSource;
    QString _system;
    std::optional<QString> _photo;
    QList<CourseTarget> _targets;
    QString _initial;
    // The course as this editor would have saved it when it opened: what differs from it
    // at Save is the user's change.
    std::optional<Course> _opened;

    QWidget *_nameBox;
    QLineEdit *_name;
    QLabel *_nameLabel;
    QLabel *_nameError;
    QLineEdit *_club;
    LocationField *_location;
    QLineEdit *_notes;
    QButtonGroup *_systems;
    PhotoField *_photoField;
    QVBoxLayout *_favoritesSlot = nullptr;
    QWidget *_favorites = nullptr;
    QWidget *_targetsBox;
    QLabel *_header;
    QLabel *_targetsError;
    QLabel *_emptyNote;
    QListWidget *_list;
    FormActions *_actions;
    // Where the keys go once the list is built after a move by keys.
    struct TargetKeys
    {
        int row;
        QString control;
    };
    std::optional<TargetKeys> _keysAfterMove;
};

// Fills the page table's course editor entry.
void registerCourseEditorPage(ServiceRegistry &registry);
