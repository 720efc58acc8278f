#include "ballistics/tape_style.h"

#include <QJsonDocument>

TapeStyle TapeStyle::fromJson(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return TapeStyle(document.object());
}

QString TapeStyle::toJson() const
{
    return QString::fromUtf8(QJsonDocument(_fields).toJson(QJsonDocument::Compact));
}
