/*
 * Keeps the fixed texts of each analysis kind in one static table and looks them up both ways. The
 * accessors pass their enum value to a shared lookup and turn the row's texts into Qt strings,
 * while fromKind walks the kinds and compares stored names.
 */
#include "feedback/analysis_kind.h"

namespace {

struct KindInfo
{
    const char *kind;
    const char *label;
    const char *algoVersion;
    QStringList reasons;
};

const KindInfo &info(AnalysisKind::Value value)
{
    // Rows must stand in the order of AnalysisKind::Value, because the enum number is the index:
    // chrono is 3 and picks the fourth row. The index is not checked, so a new enumerator needs
    // its row at the same position.
    static const KindInfo table[] = {
        {"form_check", "Form check", "form-metrics-3",
         {"Score is too harsh", "Score is too generous", "It misread my body position", "Photo angle or lighting",
          "Something else"}},
        {"draw_cycle", "Draw cycle", "draw-cycle-3",
         {"Phases are in the wrong place", "Score is too harsh", "Score is too generous", "It lost track of my body",
          "Something else"}},
        {"group", "Group analysis", "group-1",
         {"It missed arrows", "It marked something that isn't an arrow", "Centre or scale is off", "Something else"}},
        {"chrono", "Chronograph", "chrono-4",
         {"Speed reads too high", "Speed reads too low", "It picked the wrong sounds", "It didn't stop on its own",
          "Something else"}},
        {"tear", "Paper tear", "tear-2",
         {"Wrong direction", "Should be a bullet hole", "It missed the tear", "Tear size looks wrong", "Something else"}},
        {"tuning_photo", "Tuning photo", "tuning-photo-1",
         {"It read the wrong answer", "It couldn't see what I photographed", "Photo was fine, result is off",
          "Something else"}},
    };
    return table[value];
}

} // namespace

QString AnalysisKind::kind() const
{
    return QString::fromLatin1(info(_value).kind);
}

QString AnalysisKind::label() const
{
    return QString::fromLatin1(info(_value).label);
}

QString AnalysisKind::algoVersion() const
{
    return QString::fromLatin1(info(_value).algoVersion);
}

QStringList AnalysisKind::reasons() const
{
    return info(_value).reasons;
}

std::optional<AnalysisKind> AnalysisKind::fromKind(const QString &kind)
{
    // This list is separate from the table, so a kind left out here is never recognised from its
    // stored name. The match is exact: "tear" is found, "Tear" gives nullopt.
    for (Value v : {formCheck, drawCycle, group, chrono, tear, tuningPhoto})
        if (AnalysisKind(v).kind() == kind)
            return AnalysisKind(v);
    return std::nullopt;
}
