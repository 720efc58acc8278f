#pragma once

#include "data/models/archer_profile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ArcherAvatar;
class CollapsibleSection;
class FormActions;
class FormProblem;
class QButtonGroup;
class LocationField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RequiredTextField;
class ServiceRegistry;
namespace profiles {
class DateButton;
}
template<class T>
class OptionPickerField;

struct ArcherFormOptions
{
    std::optional<ArcherProfile> archer;
    std::function<void(const ArcherProfile &)> onSaved;
    bool allowDelete = false;
    std::function<void()> onSecondary;
    QString secondaryLabel = QStringLiteral("Cancel");
    bool firstRun = false;
    std::optional<QString> suggestedName;
    std::optional<QString> suggestedEmail;
    // When the form opened; picks a new archer's preset avatar.
    QDateTime openedAt = QDateTime::currentDateTime();
};

// Creates or edits one archer profile, in a sheet or as the first-run form.
class ArcherForm : public QWidget
{
    Q_OBJECT
public:
    ArcherForm(ServiceRegistry &services, ArcherFormOptions options, QWidget *parent = nullptr);

    void _save(bool skip = false);

    RequiredTextField *nameField() const { return _nameField; }
    QLineEdit *locationEdit() const;
    FormActions *actions() const { return _actions; }
    QPushButton *skipButton() const { return _skip; }
    CollapsibleSection *moreSection() const { return _more; }
    FormProblem *problem() const { return _problem; }
    QString avatar() const { return _avatar; }
    int radius() const { return _radius; }
    bool saving() const { return _saving; }
    void setStyleValue(const QString &style);

private:
    QWidget *presetRow();
    QWidget *birthAndSexRow();
    QWidget *radiusField();
    QWidget *styleField();
    QWidget *handednessRow();
    QWidget *experienceField();
    void redrawName();
    void setSaving(bool saving);
    void remove();
    void upload();
    void logFunnel(const QString &event, const QJsonObject &properties = {});
    // The fields this form owns, as they stand.
    ArcherProfileChanges ownedChanges() const;
    // The archer this form would store now.
    ArcherProfile formArcher() const;

    ServiceRegistry &_services;
    ArcherFormOptions _options;

    std::optional<QDate> _birthDate;
    QString _email;
    QString _sex;
    QString _style;
    QString _experience;
    bool _rightHanded = true;
    QString _avatar;
    int _radius = 250;
    bool _saving = false;
    // The archer as this form would have stored it when it opened: what differs from it
    // at Save is the user's change.
    std::optional<ArcherProfile> _opened;

    ArcherAvatar *_preview = nullptr;
    std::vector<ArcherAvatar *> _presets;
    std::vector<QWidget *> _presetRings;
    RequiredTextField *_nameField = nullptr;
    LocationField *_location = nullptr;
    OptionPickerField<QString> *_styleField = nullptr;
    QLabel *_experienceNote = nullptr;
    QPlainTextEdit *_goals = nullptr;
    CollapsibleSection *_more = nullptr;
    FormProblem *_problem = nullptr;
    FormActions *_actions = nullptr;
    QPushButton *_skip = nullptr;
};

// Opens the archer form for `archer` (none: a new one) in a sheet over `context` and
// returns at once: an archer tile that asks for it may be rebuilt away meanwhile.
void showArcherForm(QWidget *context, ServiceRegistry &services, const std::optional<ArcherProfile> &archer);
