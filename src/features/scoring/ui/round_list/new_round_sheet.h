#pragma once

#include "data/models/course.h"
#include "data/models/distance_unit.h"
#include "data/shoot_repository.h"
#include "widgets/option_picker.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;
class ServiceRegistry;
class ArcherRepository;
class CourseRepository;
class Clock;

// What the sheet answers when the user starts scoring.
struct NewRoundResult
{
    QString name;
    QString systemId;
    int targetCount = 20;
    QList<NewShooter> archers;
    std::optional<qint64> courseId;
    bool bonus = true;
    QString formatId;
};

// Setting up a round: name, format, for 3D rounds the system, bonus, course and
// targets, and who shoots. Nothing is remembered between openings.
class NewRoundSheet : public QWidget
{
    Q_OBJECT
public:
    NewRoundSheet(ServiceRegistry &registry, const std::optional<Course> &course,
                  std::function<void(const NewRoundResult &)> onStart, QWidget *parent = nullptr);

    void applyCourse(const std::optional<Course> &course);
    void chooseFormat(const QString &formatId);
    void chooseSystem(const QString &systemId);
    void setUnit(DistanceUnit unit);
    void setTargetCount(int count);
    void setBonus(bool on);
    void toggleProfile(qint64 archerId);
    void toggleFriend(qint64 friendId);
    QLineEdit *addGuest();
    void removeGuest(int index);
    QList<NewShooter> selectedArchers() const;
    void start();

    QLineEdit *nameField() const { return _name; }
    // The saved courses (none first: "No saved course") and the built-in formats.
    using CoursePicker = OptionPickerField<std::optional<qint64>>;
    using FormatPicker = OptionPickerField<QString>;
    CoursePicker *courseField() const { return _coursePicker; }
    FormatPicker *formatField() const { return _formatPicker; }
    QPushButton *startButton() const { return _start; }
    QString systemId() const { return _system; }
    int targetCount() const { return _targetCount; }
    bool bonus() const { return _bonus; }
    QString formatId() const { return _format; }
    std::optional<qint64> courseId() const { return _courseId; }
    const QSet<qint64> &profileIds() const { return _profileIds; }
    QList<QLineEdit *> guests() const { return _guests; }

private:
    QString today() const;
    void refresh();
    void rebuildChips();

    ArcherRepository &_archers;
    CourseRepository &_courses;
    const Clock &_clock;
    std::function<void(const NewRoundResult &)> _onStart;

    QString _system = QStringLiteral("asa");
    bool _bonus = true;
    int _targetCount = 20;
    QString _format = QStringLiteral("3d");
    DistanceUnit _unit = DistanceUnit::yards;
    std::optional<qint64> _courseId;
    QSet<qint64> _profileIds;
    QSet<qint64> _friendIds;
    QList<QLineEdit *> _guests;
    bool _startTried = false;
    bool _refreshing = false;

    CoursePicker *_coursePicker = nullptr;
    QWidget *_courseRow = nullptr;
    QLineEdit *_name;
    FormatPicker *_formatPicker;
    QPushButton *_yards;
    QPushButton *_metres;
    QLabel *_distance;
    QWidget *_threeD;
    QList<QPushButton *> _systemButtons;
    QLabel *_summary;
    QLabel *_description;
    QCheckBox *_bonusSwitch;
    QWidget *_ring;
    QLabel *_ringLine;
    QLabel *_plainWords;
    QLabel *_courseTargets;
    QWidget *_sliderRow;
    QSlider *_slider;
    QLabel *_sliderValue;
    QWidget *_chips;
    QVBoxLayout *_guestColumn;
    QLabel *_hint;
    QPushButton *_start;
};

class AdaptiveSheet;

// Opens the sheet as an adaptive sheet (drag handle, scroll control) without
// blocking; `onStart` gets the user's choice, and nothing is called when it is
// dismissed or `context` goes.
AdaptiveSheet *openNewRoundSheet(QWidget *context, ServiceRegistry &registry, const std::optional<Course> &course,
                                 std::function<void(const NewRoundResult &)> onStart);
