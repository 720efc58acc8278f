#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Which automatic analysis a log record comes from, with its stored name, label,
// algorithm version and the reasons a user can give for disagreeing with it.
class AnalysisKind
{
public:
    enum Value { formCheck, drawCycle, group, chrono, tear, tuningPhoto };

    constexpr AnalysisKind(Value value) : _value(value) {}
    constexpr Value value() const { return _value; }
    constexpr bool operator==(const AnalysisKind &other) const = default;

    QString kind() const;
    QString label() const;
    QString algoVersion() const;
    QStringList reasons() const;

    static std::optional<AnalysisKind> fromKind(const QString &kind);

private:
    Value _value;
};
