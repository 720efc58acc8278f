#pragma once

#include "ballistics/arrow_build.h"
#include "data/catalog/catalog_entries.h"
#include "data/models/arrow_profile.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <map>

class FormProblem;
class NumberField;
class QButtonGroup;
class RequiredTextField;
class PurchaseSection;
class QButtonGroup;
class QPushButton;
class ServiceRegistry;
template<class T>
class OptionPickerField;

// Creates or edits one arrow set-up: shaft, components and the finished weight.
class ArrowForm : public QWidget
{
    Q_OBJECT
public:
    ArrowForm(ServiceRegistry &services, std::optional<ArrowProfile> arrow, QWidget *parent = nullptr);

    void _save();
    void _estimate();
    std::optional<double> _estimatedWeight() const;
    void _applyShaft(const std::optional<CatalogArrow> &shaft, std::optional<int> spine);
    void setBrand(const std::optional<QString> &brand);
    void setVaneStyleKey(const QString &key) { _vaneStyleKey = key; }
    void setVaneCount(int count) { _vaneCount = count; }

    RequiredTextField *nameField() const { return _name; }
    NumberField *field(const QString &label) const { return _fields.at(label); }
    FormProblem *problem() const { return _problem; }
    std::optional<int> spine() const { return _spine; }
    PurchaseSection *purchase() const { return _purchase; }
    // A component row: picks from the catalog, or applies a picked component.
    void _pickComponent(const QString &slotKey);
    void applyComponent(const QString &slotKey, const CatalogComponent &component);
    QString componentText(const QString &slotKey) const;
    QMap<QString, QString> components() const { return _components; }
    // The arrow builder hand-off: the form's parts as typed, and the parts it returns.
    ArrowParts currentParts() const;
    void applyParts(const ArrowParts &parts);
    void _openBuilder();

signals:
    void saved();
    void deleted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void clearProblem();
    void remove();
    void refreshComponentButtons();
    // Keeps a worked-out weight in step with the parts it was worked out from.
    void followParts();
    // The part weights as typed, blank where a field is, and the vane count chosen.
    ArrowWeightParts formParts() const;
    void setWeightParts(const ArrowWeightParts &parts);
    // The weight typed in the weight field; nothing when it is left to be worked out.
    std::optional<double> typedWeight() const;
    // The arrow this form would store now.
    ArrowProfile formArrow() const;
    // Stores `arrow`: a new one as it is, an existing one as the user's changes onto it.
    void store(const ArrowProfile &arrow);

    ServiceRegistry &_services;
    std::optional<ArrowProfile> _arrow;
    // The arrow as this form would have stored it when it opened, and the weight typed
    // then: what differs from them at Save is the user's change.
    std::optional<ArrowProfile> _opened;
    std::optional<double> _openedWeight;
    std::optional<QString> _brand;
    std::optional<CatalogArrow> _shaft;
    std::optional<int> _spine;
    int _vaneCount = 3;
    QString _vaneStyleKey;
    QMap<QString, QString> _components;
    RequiredTextField *_name;
    std::map<QString, NumberField *> _fields;
    FormProblem *_problem;
    OptionPickerField<QString> *_brandField;
    OptionPickerField<QString> *_shaftField;
    OptionPickerField<int> *_spineField;
    PurchaseSection *_purchase;
    QHash<QString, QPushButton *> _pickButtons;
    QPushButton *_builderButton = nullptr;
    QButtonGroup *_vaneGroup = nullptr;
    // The weight "Estimate from the parts" last wrote; empty once typed over or replaced.
    QString _estimateShown;
};

// A component row of the arrow form: slot key, row label, catalog categories, weight field.
struct ComponentSlot
{
    QString key;
    QString label;
    QStringList categories;
    QString field;
};
const std::vector<ComponentSlot> &componentSlots();

// The vane-style keys offered, and how they are stored in the components map.
namespace profiles {
QStringList vaneStyleKeys();
QString vaneStyleLabel(const QString &key);
// Sets or removes "vaneStyle" and "helicalDegrees" from `key`; other entries stay.
QMap<QString, QString> withVaneStyle(QMap<QString, QString> components, const QString &key);
// The key shown for a stored set-up.
QString vaneStyleKeyOf(const QMap<QString, QString> &components);
} // namespace profiles
