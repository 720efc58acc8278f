#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The printed look of a sight tape. The theme settings hold the one current style
// and store it as JSON text under "tape_style". The style's fields and their
// defaults belong to the sight tape code; until it reads them, a style keeps the
// stored object as it is, so nothing a newer version wrote is lost on re-saving.
class TapeStyle
{
public:
    TapeStyle() = default;

    // The style in `text`; the default style for no text, empty text or text that
    // is not a JSON object. Never fails.
    static TapeStyle fromJson(const std::optional<QString> &text);
    // The stored form: one JSON object written compactly.
    QString toJson() const;

    bool isDefault() const { return _fields.isEmpty(); }
    bool operator==(const TapeStyle &other) const = default;

private:
    explicit TapeStyle(QJsonObject fields) : _fields(std::move(fields)) {}

    QJsonObject _fields;
};
