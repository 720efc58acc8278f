#pragma once
// Measurement maps of the analysis log. Their keys keep the order they were set in
// (the order is part of the stored and sent format), so they are CBOR maps, which
// keep insertion order and tell integers from reals, written as JSON text by hand.

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonValue>
#include <QString>

#include <optional>

using MetricMap = QCborMap;

namespace metric_json {

// Compact JSON text with the map's own key order; reals always carry a decimal point.
QString text(const QCborValue &value);
inline QString text(const QCborMap &map) { return text(QCborValue(map)); }
// Parses JSON text keeping object key order; none when it is not valid JSON.
std::optional<QCborValue> parse(const QString &text);
// For the backend client's JSON calls (key order is not kept there).
QJsonValue toJson(const QCborValue &value);

} // namespace metric_json
