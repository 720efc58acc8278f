#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Constant first-match tables for equipment typed by hand. Text is lower-cased before
// matching; the first row that matches wins, so row order is behaviour.

struct TuningRule
{
    QString brand;
    QString systemId;
    QStringList models; // empty: any model
    std::optional<int> minYear;
    std::optional<int> maxYear;

    // Arguments already lower-cased; a missing year passes both bounds.
    bool matches(const QString &brand, const QString &model, std::optional<int> year) const;
};

std::optional<QString> tuningSystemIdFor(const std::optional<QString> &brand, const std::optional<QString> &model,
                                         std::optional<int> year);
std::optional<double> tapeWidthForSight(const QString &brand, const QString &model);
// True when a known wheel sight's brand and model keys are contained in the text.
bool isKnownWheelSight(const QString &lowerBrand, const QString &lowerModel);
std::optional<QString> gearCatalogCategory(const QString &gearTypeName);
const QStringList &builtinTargetAnimals();
