#pragma once

#include "data/catalog/catalog_entries.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class ArcherRepository;
class FormProblem;
class QLabel;
class QLineEdit;
class ServiceRegistry;
template<class T>
class OptionPickerField;

// The catalog pickers of the equipment forms. Each opens its sheet over `context` (the
// form that takes the entry) and returns at once; `picked` gets the chosen entry, unless
// the sheet is dismissed or `context` has gone by then.
void openCatalogPicker(QWidget *context, std::function<void(const CatalogBow &)> picked);
// Arrow components of `categories` with the active archer's own, under `label`; with an
// active archer an "Add your own <label>" button.
void openComponentPicker(QWidget *context, ServiceRegistry &services, const QStringList &categories,
                         const QString &label, std::function<void(const CatalogComponent &)> picked);
// Accessories of a catalog gear category ("sight" merges the sight catalog in).
void openGearPicker(QWidget *context, const QString &category, const QString &title,
                    std::function<void(const CatalogGear &)> picked);

// "Add your own": type (with two or more categories), brand, model and weight of an
// archer's own component. "Add" validates and saves; a failed save keeps the dialog.
class AddCustomComponentDialog : public QDialog
{
    Q_OBJECT
public:
    AddCustomComponentDialog(ArcherRepository &archers, qint64 archerId, const QStringList &categories,
                             QWidget *parent = nullptr);

    QLineEdit *brandEdit() const { return _brand; }
    QLineEdit *modelEdit() const { return _model; }
    QLineEdit *grainsEdit() const { return _grains; }
    bool showsType() const { return _type != nullptr; }
    QString category() const { return _category; }
    std::optional<QString> modelError() const;
    std::optional<QString> grainsError() const;
    // The saved component, once "Add" succeeded.
    std::optional<CatalogComponent> added() const { return _added; }
    void submit();

private:
    ArcherRepository &_archers;
    qint64 _archerId;
    QString _category;
    OptionPickerField<QString> *_type = nullptr;
    QLineEdit *_brand;
    QLineEdit *_model;
    QLineEdit *_grains;
    QLabel *_modelError;
    QLabel *_grainsError;
    FormProblem *_problem;
    std::optional<CatalogComponent> _added;
};
