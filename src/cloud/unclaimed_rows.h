#pragma once

#include "cloud/sign_out_mark.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <utility>

class SqlConnection;

// The rows made while nobody was signed in that the next account to sign in may take.
//
// A row made signed out goes where its parent goes: one that hangs under a row of the
// account that owns the data (a partner of its archer, a sight tape of its bow) is that
// account's, and so is everything below it. A row under a required link follows that
// parent; a row with optional links only is the owner's when one of them names a row of
// the owner. A row of the owner that needs a row made signed out (its required parent)
// takes that row, and what hangs under it, along. What is left belongs to no account:
// rows under no parent, or under other rows made signed out.
class UnclaimedRows
{
public:
    // Sorts the rows `mark` counts as made after it, parents first.
    static UnclaimedRows find(SqlConnection &db, const SignOutMark &mark);

    // An SQL condition, with its arguments, that holds for the rows of `table` (a
    // synced table, or one keyed under its round archer, or the event marks) that the
    // next account may take.
    std::pair<QString, QVariantList> where(const QString &table) const;
    // Whether row `id` of the synced table `table` is one the next account may take.
    bool contains(const QString &table, const QVariant &id) const;

private:
    explicit UnclaimedRows(SignOutMark mark) : _mark(std::move(mark)) {}

    SignOutMark _mark;
    // By synced table: the ids of the rows made signed out that belong to no account.
    QHash<QString, QSet<qint64>> _ids;
};
