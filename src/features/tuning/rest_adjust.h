#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One arrow-rest maker whose micro-adjust dials move in known clicks.
struct RestAdjust
{
    QString maker;
    QStringList modelKeywords; // lower case
    double inchesPerClick = 0;
    QString note;

    // The table, in lookup order.
    static const QList<RestAdjust> &all();
    // The first row whose maker is in the brand and whose keywords (if any) meet the
    // model; an empty model takes the maker's row. Nothing for an empty brand.
    static std::optional<RestAdjust> forRest(const QString &brand, const QString &model);
    // "21 clicks (0.0015 in each)" for a move in inches.
    QString clicks(double moveIn) const;
};
