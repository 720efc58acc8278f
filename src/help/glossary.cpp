/*
 * Answers questions about archery terms from two sources: records the current HelpLibrary has read
 * from content files, and fixed tables held in function-local statics. The two are joined by
 * lower-case term key, so a key in a table must be spelled exactly as in the content. termFor()
 * resolves one key, termsIn() scans free text, and shownCategory() turns to the tables when a
 * record stores no category. Pointers and references handed out point into the library, which
 * HelpLibrary::install() keeps alive when another takes its place.
 */
#include "help/glossary.h"

#include "help/help_library.h"

#include <QHash>
#include <QSet>

#include <unordered_set>

const QList<Term> &glossary()
{
    return HelpLibrary::current().glossary();
}

const QList<Term> &inputTerms()
{
    return HelpLibrary::current().inputTerms();
}

const QStringList &glossaryCategories()
{
    static const QStringList names = {
        QStringLiteral("Bow & equipment"),    QStringLiteral("Arrows"),
        QStringLiteral("Tuning & setup"),     QStringLiteral("Sights & tape"),
        QStringLiteral("Ballistics & hunting"), QStringLiteral("Form & mental game"),
        QStringLiteral("Competition & scoring"), QStringLiteral("Tool settings"),
    };
    return names;
}

const QList<std::pair<QString, QString>> &termCategories()
{
    static const QList<std::pair<QString, QString>> table = [] {
        // The loop below flattens these groups into one row per key, in group order: "foc" in the
        // second group becomes the row ("foc", "Arrows"). "Tool settings" has no group because
        // shownCategory() gives it to keys without a row.
        const std::pair<const char *, QStringList> groups[] = {
            {"Bow & equipment",
             {"ata", "brace", "draw length", "draw weight", "let-off", "ibo", "cam", "peep", "rest", "stabilizer", "serving",
              "release", "d-loop"}},
            {"Arrows",
             {"spine", "gpi", "grain", "foc", "insert", "vane", "fletching profile", "nock", "broadhead", "field point"}},
            {"Tuning & setup",
             {"cam lean", "cam timing", "yoke", "nocking point", "centre shot", "paper tuning", "bare shaft", "walk-back"}},
            {"Sights & tape",
             {"click value", "sight radius", "peep height", "sight tape", "mark", "zero distance", "max distance",
              "calibration", "switch to ones", "sight number at zero", "sight marks per inch", "sight divisions",
              "sight dial ratio", "sight track slope", "pin travel", "print scale", "wheel diameter", "wheel turns",
              "second axis", "third axis"}},
            {"Ballistics & hunting", {"speed", "density altitude", "drag", "kinetic energy", "chronograph"}},
            {"Form & mental game",
             {"anchor", "back tension", "transfer", "expansion", "target panic", "follow-through", "punching the release",
              "collapsing", "bow torque", "stance", "call the shot"}},
            {"Competition & scoring", {"end", "x", "3d scoring", "stake", "group"}},
        };
        QList<std::pair<QString, QString>> rows;
        for (const auto &[category, keys] : groups) {
            for (const QString &key : keys)
                rows.append({key, QString::fromUtf8(category)});
        }
        return rows;
    }();
    return table;
}

const QList<std::pair<QString, QStringList>> &toolTerms()
{
    static const QList<std::pair<QString, QStringList>> table = {
        {QStringLiteral("Sight tape"),
         {"sight tape", "speed", "density altitude", "air temperature", "grain", "shaft diameter", "arrow length",
          "fletching profile", "sight radius", "peep height", "draw length", "zero distance", "max distance", "mark every",
          "switch to ones", "close-range marks", "sight number at zero", "sight marks per inch", "sight divisions",
          "click notation", "sight dial ratio", "sight track slope", "calibration", "calibration distances", "mark",
          "pin travel", "downrange speed", "chronograph", "drag", "sight form", "wheel diameter", "wheel turns",
          "tape width", "tape marks", "tape label spacing", "tape number format", "tape ruler", "print scale", "tape trim",
          "shaded ranges", "tape heading info", "angle distance", "shot angle", "wind speed", "wind from", "target zone",
          "pin distances"}},
        {QStringLiteral("Chrono"),
         {"chrono distance", "air temperature", "motion assist", "audio auto-stop", "sensitivity", "chrono arrow", "gpi",
          "point weight", "fletching profile", "speed", "chronograph", "grain", "arrow length"}},
        {QStringLiteral("Kinetic energy"),
         {"speed", "grain", "shaft diameter", "fletching profile", "sight set for", "game guidelines", "graph choice",
          "compare arrow", "kinetic energy"}},
        {QStringLiteral("Spine selector"),
         {"draw weight", "arrow length", "point weight", "insert", "cam type", "shooting fingers", "known speed", "spine"}},
        {QStringLiteral("Arrow builder"),
         {"arrow length", "gpi", "point weight", "insert", "collar weight", "nock weight", "vane weight", "vane count",
          "arrow wrap", "balance point", "foc", "spine"}},
        {QStringLiteral("Sight-mark log"), {"mark distance", "mark", "sight tape"}},
        {QStringLiteral("Handicap"), {"handicap"}},
        {QStringLiteral("Bow odometer"), {"service interval", "arrows shot total"}},
        {QStringLiteral("Shot clock & counter"), {"shot clock"}},
        {QStringLiteral("Level"), {"level position", "second axis", "third axis"}},
        {QStringLiteral("Printable targets"), {"printable target", "ring numbers", "scoring system", "3d scoring"}},
        {QStringLiteral("Delay replay"), {"replay delay"}},
        {QStringLiteral("Broadhead check"), {"broadhead groups", "broadhead", "field point", "group"}},
    };
    return table;
}

// The tool key is compared exactly, case included. nullopt keeps an unknown tool apart from a
// known one with an empty list.
std::optional<QStringList> toolTermsFor(const QString &tool)
{
    for (const auto &[key, terms] : toolTerms()) {
        if (key == tool)
            return terms;
    }
    return std::nullopt;
}

const QStringList &basicTerms()
{
    static const QStringList keys = {
        "arrow length", "point weight", "collar weight",  "nock weight",   "vane weight",      "vane count",
        "arrow wrap",   "shooting fingers", "ring numbers", "arrows shot total", "replay delay", "printable target",
        "mark distance", "shot clock",  "tape width",     "tape trim",     "tape heading info", "draw weight",
        "draw length",  "grain",        "nock",           "insert",        "speed",
    };
    return keys;
}

bool isBasicTerm(const QString &key)
{
    // Only the argument is lower-cased, so the entries of basicTerms() must be lower case to be
    // found.
    return basicTerms().contains(key.toLower());
}

const Term *termFor(const QString &key)
{
    // An empty key names no term (a prefix test would match the first one).
    if (key.isEmpty())
        return nullptr;
    const QString lower = key.toLower();
    const HelpLibrary &library = HelpLibrary::current();
    // Exact keys are tried first so that "cam" is not taken by an earlier term whose title merely
    // starts with it, such as one titled "Cam lean".
    for (const Term &t : library.glossary()) {
        if (t.key == lower)
            return &t;
    }
    for (const Term &t : library.inputTerms()) {
        if (t.key == lower)
            return &t;
    }
    // lowerTitles() holds the glossary terms first and the field terms after them, so position i
    // belongs to glossary term i, and stopping at the glossary's size keeps field terms out of the
    // prefix search. Given a title "Draw weight", the key "Draw W" becomes "draw w" and matches
    // here.
    const QStringList &titles = library.lowerTitles();
    for (qsizetype i = 0; i < library.glossary().size(); ++i) {
        if (titles[i].startsWith(lower))
            return &library.glossary()[i];
    }
    return nullptr;
}

namespace {

// Three UTF-16 units packed into one number.
quint64 trigram(const QChar *at)
{
    // Each unit fills its own 16 bits, so two results are equal exactly when all three units are:
    // "ata" (0x61, 0x74, 0x61) gives 0x006100740061. The widening must come before the shift,
    // because shifting a 32-bit int by 32 is undefined. The caller guarantees three readable
    // units.
    return quint64(at[0].unicode()) << 32 | quint64(at[1].unicode()) << 16 | quint64(at[2].unicode());
}

} // namespace

// Matches are plain substrings, not whole words: a term keyed "end" is also found in "bend".
// Results follow glossary order, not text order, and a term that matches by both key and short
// title is added once.
QList<const Term *> termsIn(const QString &text)
{
    QList<const Term *> found;
    if (text.size() < 3)
        return found;
    const QString lower = text.toLower();
    // Only a candidate whose first three characters occur in the text can occur in it.
    std::unordered_set<quint64> starts;
    starts.reserve(std::size_t(lower.size()));
    // The bound uses the lower-cased text, whose length can differ from the original's. Five
    // characters give starts at 0, 1 and 2.
    for (qsizetype i = 0; i + 3 <= lower.size(); ++i)
        starts.insert(trigram(lower.constData() + i));
    const auto occurs = [&](const QString &candidate) {
        // The length test must come first, since trigram() reads three characters. The set lookup
        // then rules out candidates before the costlier substring search.
        return candidate.size() >= 3 && starts.count(trigram(candidate.constData())) && lower.contains(candidate);
    };
    const HelpLibrary &library = HelpLibrary::current();
    const auto &candidates = library.scanCandidates();
    // Candidates and glossary terms share their order, so index i serves both lists.
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (occurs(candidates[i].first) || occurs(candidates[i].second))
            found.append(&library.glossary()[i]);
    }
    return found;
}

QString shownCategory(const Term &term)
{
    if (!term.category.isEmpty())
        return term.category;
    // Built once, when a term without a stored category is first met. Such a term gets "Arrows"
    // for the key "foc", while "tape width" has no row and gets "Tool settings".
    static const QHash<QString, QString> core = [] {
        QHash<QString, QString> map;
        for (const auto &[key, category] : termCategories())
            map.insert(key, category);
        return map;
    }();
    return core.value(term.key, QStringLiteral("Tool settings"));
}
