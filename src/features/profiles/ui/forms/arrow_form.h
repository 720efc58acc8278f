#pragma once

#include "data/catalog/catalog_entries.h"
#include "data/models/arrow_profile.h"

#include <QWidget>

#include <map>

class FormProblem;
class NumberField;
class QButtonGroup;
class RequiredTextField;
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

signals:
    void saved();
    void deleted();

private:
    void clearProblem();
    void remove();

    ServiceRegistry &_services;
    std::optional<ArrowProfile> _arrow;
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
};

// The vane-style keys offered, and how they are stored in the components map.
namespace profiles {
QStringList vaneStyleKeys();
QString vaneStyleLabel(const QString &key);
// Sets or removes "vaneStyle" and "helicalDegrees" from `key`; other entries stay.
QMap<QString, QString> withVaneStyle(QMap<QString, QString> components, const QString &key);
// The key shown for a stored set-up.
QString vaneStyleKeyOf(const QMap<QString, QString> &components);
} // namespace profiles
