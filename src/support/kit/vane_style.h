#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The vane-style keys of the arrow form's picker: "", "straight", "offset",
// "helical:1".."helical:3" and "helical" (helical without an angle).
struct VaneStyle
{
    struct Parsed
    {
        std::optional<int> angle;
        std::optional<QString> kind;
        bool operator==(const Parsed &) const = default;
    };

    static Parsed parse(const QString &key);
    static QStringList optionsFor(const QString &current);
    static QString keyFor(const std::optional<QString> &kind, std::optional<int> angle);
    static QString label(const QString &key);
    static std::optional<QString> subtitle(const QString &key);
};

// A fletching profile read from its text ("3 x 2 in low profile", "4 x 3 in vanes").
struct FletchingProfile
{
    bool broadhead = false;
    int count = 3;
    double length = 1.5;
    QString kind = QStringLiteral("standard"); // "feather", "low", "bare" or "standard"
    bool operator==(const FletchingProfile &) const = default;
};

namespace FletchingRules {
// Reads a profile text. A vane count outside 1..8, or too long to read, counts as 3.
FletchingProfile parse(const QString &spec);
}
