#pragma once

#include "data/models/archer_profile.h"
#include "data/models/gear_item.h"
#include "data/models/roster_friend.h"

#include <QWidget>

class NumberField;
class PurchaseSection;
class QHBoxLayout;
class QPushButton;
struct CatalogGear;
template<class T>
class OptionPickerField;
class PhotoField;
class QLineEdit;
class QPlainTextEdit;
class RequiredTextField;
class ServiceRegistry;
class FormProblem;

// Adds or edits one gear item of an archer; weights are kept in ounces.
class GearForm : public QWidget
{
    Q_OBJECT
public:
    GearForm(ServiceRegistry &services, ArcherProfile archer, std::optional<qint64> defaultBowId,
             std::optional<GearItem> item, QWidget *parent = nullptr);

    void _save();
    void setCategory(const QString &category);
    void setGrams(bool grams);
    void setIcon(const QString &icon) { _icon = icon; }
    // A catalog entry's weight in grams fills an empty weight field in ounces.
    void applyCatalogGrams(double grams);
    NumberField *weightField() const { return _weight; }
    QLineEdit *brandEdit() const { return _brand; }
    bool grams() const { return _grams; }
    std::optional<qint64> bowId() const { return _bowId; }
    QPushButton *catalogButton() const { return _catalogButton; }
    PurchaseSection *purchase() const { return _purchase; }
    QPlainTextEdit *notesEdit() const { return _notes; }
    // Fills brand and model (and for sights notes and weight) from a picked catalog entry.
    void applyCatalogGear(const QString &key, const CatalogGear &picked);

signals:
    void done();

private:
    void remove();
    void refreshIcons();
    void replaceWeightField();
    void pickFromCatalog();
    // The item this form would store now.
    GearItem formItem() const;

    ServiceRegistry &_services;
    ArcherProfile _archer;
    std::optional<GearItem> _item;
    // The item as this form would have stored it when it opened: what differs from it at
    // Save is the user's change.
    std::optional<GearItem> _opened;
    std::optional<qint64> _bowId;
    QString _category;
    std::optional<QString> _icon;
    bool _grams = false;
    QWidget *_iconRow;
    QHBoxLayout *_weightRow;
    QLineEdit *_brand;
    QLineEdit *_model;
    NumberField *_weight;
    QPlainTextEdit *_notes;
    FormProblem *_problem;
    class QButtonGroup *_unitGroup = nullptr;
    QPushButton *_catalogButton;
    OptionPickerField<qint64> *_bowField;
    PurchaseSection *_purchase;
};

// Adds or edits one shooting partner: a name and a photo.
class FriendForm : public QWidget
{
    Q_OBJECT
public:
    FriendForm(ServiceRegistry &services, ArcherProfile archer, std::optional<RosterFriend> partner,
               QWidget *parent = nullptr);
    void _save();
    RequiredTextField *nameField() const { return _name; }

signals:
    void done();

private:
    // The partner this form would store now.
    RosterFriend formPartner() const;

    ServiceRegistry &_services;
    ArcherProfile _archer;
    std::optional<RosterFriend> _partner;
    // The partner as this form would have stored it when it opened.
    std::optional<RosterFriend> _opened;
    RequiredTextField *_name;
    PhotoField *_photo;
    FormProblem *_problem;
};
