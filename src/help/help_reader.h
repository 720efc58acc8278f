#pragma once

#include "help/help_types.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>
#include <utility>

// A fault in a help content file, naming the file and the 1-based line.
class HelpContentError : public std::runtime_error
{
public:
    HelpContentError(const QString &file, int line, const QString &message);
    const QString &file() const { return _file; }
    int line() const { return _line; }
    const QString &message() const { return _message; }

private:
    QString _file;
    int _line;
    QString _message;
};

// What one content file holds; a file holds records of one kind only.
struct HelpFile
{
    enum class Kind { terms, guides, tutorials };

    struct TermAt
    {
        Term term;
        int line;
    };
    struct TutorialAt
    {
        Guide guide; // the key is the guide's title
        int line;
    };

    QList<TermAt> terms;
    QList<Guide> guides;
    QList<TutorialAt> tutorials;
};

// The seven category names a term record may store (core and field terms store none).
const QStringList &storedTermCategories();

// Reads one content file strictly: every fault throws HelpContentError. `file` names
// the file in messages; `kind` is the kind of record the file may hold.
HelpFile readHelpFile(const QString &file, const QByteArray &data, HelpFile::Kind kind);
