/*
 * Assembles the help content files of one folder into lists of terms, guides and tutorials, then
 * derives the lower-cased lists used for searching. read() does the work for both entry points:
 * load() passes the first fault on as an exception, while current() reads the built-in folder
 * leniently and logs faults. The file lists fix the order of the records, and the recorded ranges
 * lead from a file name back to its records. Once index() has run, the library is handed out as
 * const, which keeps its internal pointers and parallel lists in step.
 */
#include "help/help_library.h"

#include <QDebug>
#include <QFile>
#include <QHash>

#include <vector>

const QStringList &HelpLibrary::termFiles()
{
    // The order matters beyond display: it fixes the glossary's order, and termFor() takes the
    // first title that fits a prefix.
    static const QStringList files = {
        QStringLiteral("terms_core.txt"),  QStringLiteral("terms_equipment.txt"),   QStringLiteral("terms_tuning.txt"),
        QStringLiteral("terms_form.txt"),  QStringLiteral("terms_competition.txt"), QStringLiteral("terms_sights.txt"),
        QStringLiteral("terms_fields.txt"),
    };
    return files;
}

const QStringList &HelpLibrary::guideFiles()
{
    static const QStringList files = {
        QStringLiteral("guides.txt"),      QStringLiteral("guides_equipment.txt"),   QStringLiteral("guides_tuning.txt"),
        QStringLiteral("guides_form.txt"), QStringLiteral("guides_competition.txt"), QStringLiteral("guides_ballistics.txt"),
    };
    return files;
}

const QStringList &HelpLibrary::tutorialFiles()
{
    static const QStringList files = {
        QStringLiteral("tutorials_tools_ballistics.txt"),
        QStringLiteral("tutorials_tools_bow.txt"),
        QStringLiteral("tutorials_coaching_a.txt"),
        QStringLiteral("tutorials_coaching_b.txt"),
    };
    return files;
}

std::shared_ptr<const HelpLibrary> HelpLibrary::load(const QString &dir)
{
    return read(dir, false);
}

std::shared_ptr<const HelpLibrary> HelpLibrary::read(const QString &dir, bool lenient)
{
    auto lib = std::make_shared<HelpLibrary>();
    // These two maps catch a key repeated in different files; repeats within one file are already
    // refused by readHelpFile(). They keep the first place of use for the error message.
    QHash<QString, std::pair<QString, int>> termKeys;     // key -> file, line
    QHash<QString, std::pair<QString, int>> tutorialKeys; // key -> file, line
    const auto readFile = [&](const QString &name, HelpFile::Kind kind) -> std::optional<HelpFile> {
        QFile file(dir + QLatin1Char('/') + name);
        // An absent file is no fault in either mode. It is noted and skipped.
        if (!file.exists()) {
            lib->_missing.append(name);
            return std::nullopt;
        }
        try {
            if (!file.open(QIODevice::ReadOnly))
                throw HelpContentError(name, 0, QStringLiteral("cannot be read"));
            HelpFile content = readHelpFile(name, file.readAll(), kind);
            for (const HelpFile::TermAt &t : std::as_const(content.terms)) {
                const auto seen = termKeys.constFind(t.term.key);
                if (seen != termKeys.constEnd())
                    throw HelpContentError(name, t.line, QStringLiteral("term key \"%1\" already used in %2 line %3")
                                                             .arg(t.term.key, seen->first).arg(seen->second));
                termKeys.insert(t.term.key, {name, t.line});
            }
            for (const HelpFile::TutorialAt &t : std::as_const(content.tutorials)) {
                const auto seen = tutorialKeys.constFind(t.guide.title);
                if (seen != tutorialKeys.constEnd())
                    throw HelpContentError(name, t.line, QStringLiteral("tutorial key \"%1\" already used in %2 line %3")
                                                             .arg(t.guide.title, seen->first).arg(seen->second));
                tutorialKeys.insert(t.guide.title, {name, t.line});
            }
            // Reached only after every check has passed, so a file rejected in a lenient read is
            // listed in neither _present nor _missing, only through its message in _errors.
            lib->_present.append(name);
            return content;
        } catch (const HelpContentError &error) {
            if (!lenient)
                throw;
            lib->_errors.append(QString::fromStdString(error.what()));
            return std::nullopt;
        }
    };
    for (const QString &name : termFiles()) {
        const std::optional<HelpFile> content = readFile(name, HelpFile::Kind::terms);
        if (!content)
            continue;
        // Field terms go to a list of their own, so their range starts at 0 again instead of
        // continuing the glossary's numbering.
        QList<Term> &target = name == fieldTermsFile() ? lib->_inputTerms : lib->_glossary;
        const int first = int(target.size());
        for (const HelpFile::TermAt &t : content->terms)
            target.append(t.term);
        // The range is half-open. If the first file gives 72 terms and the second 10, they get [0,
        // 72) and [72, 82).
        lib->_ranges.append({name, {first, int(target.size())}});
    }
    for (const QString &name : guideFiles()) {
        const std::optional<HelpFile> content = readFile(name, HelpFile::Kind::guides);
        if (!content)
            continue;
        const int first = int(lib->_guides.size());
        lib->_guides.append(content->guides);
        lib->_ranges.append({name, {first, int(lib->_guides.size())}});
    }
    for (const QString &name : tutorialFiles()) {
        const std::optional<HelpFile> content = readFile(name, HelpFile::Kind::tutorials);
        if (!content)
            continue;
        const int first = int(lib->_tutorials.size());
        for (const HelpFile::TutorialAt &t : content->tutorials)
            lib->_tutorials.append(t.guide);
        lib->_ranges.append({name, {first, int(lib->_tutorials.size())}});
    }
    // Must come after all appending: index() stores pointers to list elements, and a list that
    // grows may move them.
    lib->index();
    return lib;
}

// Builds lists that run in parallel: _lowerTitles[i] and _lowerBodies[i] belong to _all[i], and
// _candidates[i] belongs to _glossary[i]. Because _all begins with the glossary, a glossary
// position is also valid in the title and body lists. The loops use std::as_const so that
// iterating cannot detach a list and move the elements pointed to.
void HelpLibrary::index()
{
    _all.clear();
    for (const Term &t : std::as_const(_glossary))
        _all.append(&t);
    for (const Term &t : std::as_const(_inputTerms))
        _all.append(&t);
    _lowerTitles.clear();
    _lowerBodies.clear();
    for (const Term *t : std::as_const(_all)) {
        _lowerTitles.append(t->title.toLower());
        _lowerBodies.append(t->body.toLower());
    }
    _candidates.clear();
    // The key needs no lower-casing here because the reader refuses term keys with capitals.
    for (const Term &t : std::as_const(_glossary))
        _candidates.append({t.key, t.shortTitle().toLower()});
}

int HelpLibrary::recordCount(const QString &file) const
{
    for (const auto &[name, range] : _ranges) {
        if (name == file)
            return range.second - range.first;
    }
    // Zero covers an absent file, a rejected one and an unknown name, as well as a file without
    // records.
    return 0;
}

namespace {

template<class T>
QList<T> slice(const QList<std::pair<QString, std::pair<int, int>>> &ranges, const QString &file, const QList<T> &list)
{
    // The positions are meaningful only in the list the file was read into, so the caller has to
    // pass that list.
    for (const auto &[name, range] : ranges) {
        if (name == file)
            return list.mid(range.first, range.second - range.first);
    }
    return {};
}

std::shared_ptr<const HelpLibrary> &installed()
{
    static std::shared_ptr<const HelpLibrary> library;
    return library;
}

} // namespace

QList<Term> HelpLibrary::termsOf(const QString &file) const
{
    return slice(_ranges, file, file == fieldTermsFile() ? _inputTerms : _glossary);
}

QList<Guide> HelpLibrary::guidesOf(const QString &file) const
{
    return slice(_ranges, file, _guides);
}

QList<Guide> HelpLibrary::tutorialsOf(const QString &file) const
{
    return slice(_ranges, file, _tutorials);
}

QString HelpLibrary::builtInDir()
{
    // Registers the compiled-in resource explicitly, which Qt needs when resources are linked from
    // a static library. It must happen before a file under ":/help" is opened.
    Q_INIT_RESOURCE(help_content);
    return QStringLiteral(":/help");
}

const HelpLibrary &HelpLibrary::current()
{
    // An installed library wins, and the built-in content is not read while one is in place.
    if (installed())
        return *installed();
    // The static is initialised once, so the files are parsed and their faults logged a single
    // time.
    static const std::shared_ptr<const HelpLibrary> builtIn = [] {
        auto library = read(builtInDir(), true);
        for (const QString &error : library->errors())
            qCritical().noquote() << "Help content:" << error;
        return library;
    }();
    return *builtIn;
}

void HelpLibrary::install(std::shared_ptr<const HelpLibrary> library)
{
    static std::vector<std::shared_ptr<const HelpLibrary>> kept;
    // The copy is stored before the move below empties the parameter. Entries are not removed,
    // which keeps pointers from termFor() and similar lookups valid after a replacement.
    if (library)
        kept.push_back(library);
    installed() = std::move(library);
}
