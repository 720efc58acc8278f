#pragma once

#include "help/help_reader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// All help content of one folder of content files, read and checked once. The
// program reads its own compiled-in folder on first use; tests load fixture folders.
class HelpLibrary
{
public:
    // The content files in the order they are assembled.
    static const QStringList &termFiles();     // the six glossary lists, then the field terms
    static const QStringList &guideFiles();    // the six guide groups
    static const QStringList &tutorialFiles(); // the four tutorial groups
    static QString fieldTermsFile() { return QStringLiteral("terms_fields.txt"); }

    // Reads every content file present in `dir` (a folder or a resource path). Files
    // that are not there count as not yet written. Any fault throws HelpContentError.
    static std::shared_ptr<const HelpLibrary> load(const QString &dir);

    // The folder of the program's compiled-in content (":/help").
    static QString builtInDir();

    // The program's content (builtInDir()), read at the first call. A fault in a file is
    // logged and leaves that file out; the checker and the tests keep that from shipping.
    static const HelpLibrary &current();
    // Replaces the content every lookup reads (tests); nullptr goes back to the program's.
    // Earlier libraries stay alive, so records handed out before stay valid.
    static void install(std::shared_ptr<const HelpLibrary> library);

    const QList<Term> &glossary() const { return _glossary; }
    const QList<Term> &inputTerms() const { return _inputTerms; }
    // The glossary followed by the field terms, with their titles and bodies lower-cased once.
    const QList<const Term *> &allTerms() const { return _all; }
    const QStringList &lowerTitles() const { return _lowerTitles; }
    const QStringList &lowerBodies() const { return _lowerBodies; }
    // termsIn's two candidates per glossary term: the key and the short title, lower-cased.
    const QList<std::pair<QString, QString>> &scanCandidates() const { return _candidates; }

    const QList<Guide> &guides() const { return _guides; }
    const QList<Guide> &tutorials() const { return _tutorials; }

    // Which files were read, how many records each holds, and which are missing.
    const QStringList &presentFiles() const { return _present; }
    const QStringList &missingFiles() const { return _missing; }
    bool hasFile(const QString &file) const { return _present.contains(file); }
    int recordCount(const QString &file) const;
    // The glossary terms read from one file, in file order (empty when missing).
    QList<Term> termsOf(const QString &file) const;
    QList<Guide> guidesOf(const QString &file) const;
    QList<Guide> tutorialsOf(const QString &file) const;
    // Faults met by a lenient read (current()).
    const QStringList &errors() const { return _errors; }

private:
    static std::shared_ptr<const HelpLibrary> read(const QString &dir, bool lenient);
    void index();

    QList<Term> _glossary;
    QList<Term> _inputTerms;
    QList<const Term *> _all;
    QStringList _lowerTitles;
    QStringList _lowerBodies;
    QList<std::pair<QString, QString>> _candidates;
    QList<Guide> _guides;
    QList<Guide> _tutorials;
    QStringList _present;
    QStringList _missing;
    QStringList _errors;
    QList<std::pair<QString, std::pair<int, int>>> _ranges; // file -> [first, end) in its record list
};
