#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

class AppDatabase;

// Which local rows were there when the account that owns the data signed out.
//
// Every row on the computer at that moment belongs to that account: sent already, or
// waiting to be sent at its next sign-in. A row made after it, while nobody was signed
// in, goes where its parent goes (UnclaimedRows): under a row of that account it is
// that account's; otherwise the next account to sign in may take it. The mark
// holds the highest id of each mirrored table (ids are never reused) and the keys of
// the event marks; scores and arrows follow their round archer. It lives in the
// settings from the sign-out to the next claim.
class SignOutMark
{
public:
    static constexpr const char *setting = "sync_sign_out_mark";

    // Marks the rows there are now as those of `owner`.
    static void take(AppDatabase &database, const QString &owner);
    static void clear(AppDatabase &database);
    // The rows made signed out, as the claim of another account sees them: with no
    // owner, every row; with an owner whose sign-out left no mark, none.
    static SignOutMark read(AppDatabase &database, const std::optional<QString> &owner);

    // An SQL condition, with its arguments, that holds for the rows of `table` made
    // after the mark.
    std::pair<QString, QVariantList> madeAfter(const QString &table) const;
    // Whether the row of mirrored table `table` with local id `id` was made after the mark.
    bool madeAfter(const QString &table, const QVariant &id) const;

private:
    enum class Scope { everyRow, noRow, marked };
    explicit SignOutMark(Scope scope, QJsonObject ids = {}, QJsonArray eventMarks = {});

    Scope _scope;
    QJsonObject _ids;
    QJsonArray _eventMarks;
};
