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
    struct Failure
    {
        QString source;
        QString text;
        bool operator==(const Failure &) const = default;
    };

    SourceFailures() = default;
    SourceFailures(std::initializer_list<std::pair<QString, QString>> failures)
    {
        for (const auto &[source, text] : failures)
            insert(source, text);
    }

    void insert(const QString &source, const QString &text)
    {
        for (Failure &failure : _failures) {
            if (failure.source == source) {
                failure.text = text;
                return;
            }
        }
        _failures.append({source, text});
    }
    void clear() { _failures.clear(); }

    bool isEmpty() const { return _failures.isEmpty(); }
    qsizetype size() const { return _failures.size(); }
    QList<Failure>::const_iterator begin() const { return _failures.cbegin(); }
    QList<Failure>::const_iterator end() const { return _failures.cend(); }
    // The names, in recorded order.
    QStringList keys() const
    {
        QStringList names;
        names.reserve(_failures.size());
        for (const Failure &failure : _failures)
            names.append(failure.source);
        return names;
    }
    // The text recorded for `source`; empty when it did not fail.
    QString value(const QString &source) const
    {
        for (const Failure &failure : _failures)
            if (failure.source == source)
                return failure.text;
        return {};
    }

    bool operator==(const SourceFailures &) const = default;

private:
    QList<Failure> _failures;
};
