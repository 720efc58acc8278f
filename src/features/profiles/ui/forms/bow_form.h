#pragma once

#include "data/catalog/catalog_entries.h"
#include "data/models/bow_profile.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <map>

class AutocompleteTextField;
class FormActions;
class FormProblem;
class NumberField;
class PurchaseSection;
template<class T>
class OptionPickerField;
class QPushButton;
class RequiredTextField;
class ServiceRegistry;
struct CatalogBow;

// Creates or edits one bow. Colours, photo and limb finish are carried through.
class BowForm : public QWidget
{
    Q_OBJECT
public:
    BowForm(ServiceRegistry &services, std::optional<BowProfile> bow, QWidget *parent = nullptr);

    // Validates and writes; the saved bow goes to `saved`.
    void _save();
    // Fills make, model and measurements from a catalog entry.
    void applyCatalogBow(const CatalogBow &entry);

    RequiredTextField *nameField() const { return _name; }
    NumberField *field(const QString &label) const { return _fields.at(label); }
    AutocompleteTextField *makeField() const { return _make; }
    AutocompleteTextField *modelField() const { return _model; }
    FormProblem *problem() const { return _problem; }
    std::optional<QString> catalogId() const { return _catalogId; }
    PurchaseSection *purchase() const { return _purchase; }
    // The riser finish picker: "Default" and the finishes of the make and model typed
    // (its value: the finish name, empty for "Default").
    OptionPickerField<QString> *finishField() const { return _finishField; }
    QStringList finishNames() const;
    std::optional<QString> finish() const { return _finish; }
    void refreshFinishes();

signals:
    void saved(const BowProfile &bow);
    void deleted();

private:
    void remove();
    // The bow this form would store now.
    BowProfile formBow() const;

    ServiceRegistry &_services;
    std::optional<BowProfile> _bow;
    std::optional<QString> _catalogId;
    // The bow as this form would have stored it when it opened: what differs from it at
    // Save is the user's change.
    std::optional<BowProfile> _opened;
    RequiredTextField *_name;
    AutocompleteTextField *_make;
    AutocompleteTextField *_model;
    PurchaseSection *_purchase;
    OptionPickerField<QString> *_finishField;
    QList<BowFinish> _finishes; // those the picker offers after "Default"
    std::optional<QString> _finish;
    std::map<QString, NumberField *> _fields;
    FormProblem *_problem;
    QPushButton *_catalogButton;
};
