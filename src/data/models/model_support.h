#pragma once
// Conversions shared by the row models: times stored as milliseconds, and the
// id and sync columns that every mirrored row carries.

#include "data/row_reader.h"
#include "support/clock.h"

#include <QDateTime>

#include <optional>

// A stored millisecond value as a local date-time.
inline QDateTime timeFromMs(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms);
}

inline QDateTime readTime(const RowReader &r, const QString &column)
{
    return timeFromMs(r.integer(column));
}

inline std::optional<QDateTime> readOptTime(const RowReader &r, const QString &column)
{
    const auto ms = r.optInteger(column);
    return ms ? std::optional<QDateTime>(timeFromMs(*ms)) : std::nullopt;
}

inline QVariant sqlTime(const std::optional<QDateTime> &time)
{
    return time ? QVariant(time->toMSecsSinceEpoch()) : QVariant();
}

// A row's own time stamp, or now when it has none.
inline qint64 stampOrNow(const std::optional<QDateTime> &time, const Clock &clock)
{
    return time ? time->toMSecsSinceEpoch() : clock.nowMs();
}

// Reads `uuid`, `updated_at` and `deleted_at` into a model that has those fields.
template<class Model>
void readSyncColumns(Model &model, const RowReader &r)
{
    model.uuid = r.optText(QStringLiteral("uuid"));
    model.updatedAt = readOptTime(r, QStringLiteral("updated_at"));
    model.deletedAt = readOptTime(r, QStringLiteral("deleted_at"));
}

// Writes `id` and `uuid` when the model has them, `updated_at` (the model's own or
// now) and `deleted_at` (the model's or NULL).
template<class Model>
void writeSyncColumns(const Model &model, SqlRow &row, const Clock &clock)
{
    if (model.id)
        row.insert(QStringLiteral("id"), *model.id);
    if (model.uuid)
        row.insert(QStringLiteral("uuid"), *model.uuid);
    row.insert(QStringLiteral("updated_at"), stampOrNow(model.updatedAt, clock));
    row.insert(QStringLiteral("deleted_at"), sqlTime(model.deletedAt));
}

// The purchase details of a piece of equipment: `cost_usd`, `purchased_at`, `retailer`.
template<class Model>
void readPurchaseColumns(Model &model, const RowReader &r)
{
    model.costUsd = r.optReal(QStringLiteral("cost_usd")).value_or(0);
    model.purchasedAt = readOptTime(r, QStringLiteral("purchased_at"));
    model.retailer = r.textOr(QStringLiteral("retailer"));
}

template<class Model>
void writePurchaseColumns(const Model &model, SqlRow &row)
{
    row.insert(QStringLiteral("cost_usd"), model.costUsd);
    row.insert(QStringLiteral("purchased_at"), sqlTime(model.purchasedAt));
    row.insert(QStringLiteral("retailer"), model.retailer);
}

// `first` and `second`, the non-empty ones joined with one space.
inline QString joinNonEmpty(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    return second.isEmpty() ? first : first + QLatin1Char(' ') + second;
}

// copyWith helpers: a given value replaces the field; `clear` empties it even when
// a value is given.
template<class T>
void pick(std::optional<T> &field, const std::optional<T> &given, bool clear = false)
{
    if (clear)
        field.reset();
    else if (given)
        field = given;
}

template<class T>
void pick(T &field, const std::optional<T> &given)
{
    if (given)
        field = *given;
}
