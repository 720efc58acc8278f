#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

// The sources that failed in one refresh, each name with its failure's text, in the
// order they were recorded. A name recorded again keeps its place and takes the new text.
class SourceFailures
{
public:
    SourceFailures() = default;
    SourceFailures(std::initializer_list<std::pair<QString, QString>> failures)
    {
        for (const auto &[name, text] : failures)
            insert(name, text);
    }

    void insert(const QString &name, const QString &text)
    {
        for (auto &failure : _failures) {
            if (failure.first == name) {
                failure.second = text;
                return;
            }
        }
        _failures.append({name, text});
    }
    void clear() { _failures.clear(); }

    bool isEmpty() const { return _failures.isEmpty(); }
    qsizetype size() const { return _failures.size(); }
    // The names, in recorded order.
    QStringList keys() const
    {
        QStringList names;
        names.reserve(_failures.size());
        for (const auto &failure : _failures)
            names.append(failure.first);
        return names;
    }
    // The text recorded for `name`; empty when it did not fail.
    QString value(const QString &name) const
    {
        for (const auto &failure : _failures)
            if (failure.first == name)
                return failure.second;
        return {};
    }

    bool operator==(const SourceFailures &) const = default;

private:
    QList<std::pair<QString, QString>> _failures;
};
