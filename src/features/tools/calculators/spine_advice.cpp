/*
 * Converts a bow and arrow setup into the single weight at which a spine chart is read, and words
 * the result for the archer. effectiveWeight folds the setup's corrections into pounds, and fit
 * and fitLabel grade how far a shaft lies from the recommended spine. plausibility and guidance
 * take the recommended spine as an argument and add warnings and tips, without altering the
 * number.
 */
#include "features/tools/calculators/spine_advice.h"

#include "features/tools/calculators/calc_text.h"

#include <cmath>

using calc::fixed;

namespace spine_advice {

QString camLabel(CamType cam)
{
    switch (cam) {
    case CamType::soft: return QStringLiteral("Soft / round wheel");
    case CamType::medium: return QStringLiteral("Medium (most hunting bows)");
    case CamType::hard: return QStringLiteral("Hard / speed cam");
    }
    return {};
}

double camOffset(CamType cam)
{
    switch (cam) {
    case CamType::soft: return -3;
    case CamType::medium: return 0;
    case CamType::hard: return 5;
    }
    return 0;
}

QString camName(CamType cam)
{
    switch (cam) {
    case CamType::soft: return QStringLiteral("soft");
    case CamType::medium: return QStringLiteral("medium");
    case CamType::hard: return QStringLiteral("hard");
    }
    return {};
}

double effectiveWeight(const SpineInputs &in)
{
    if (!in.complete())
        return 0;
    // The baseline is a 28 in arrow, a 100 gr point and a medium cam, where the corrections are
    // zero. Each inch adds 5 lb and each 25 gr adds 3 lb, and shorter or lighter subtracts. 60 lb,
    // 29 in, 125 gr and a hard cam give 60 + 5 + 3 + 5 = 73.
    double w = in.drawWeightLb + (in.arrowLengthIn - 28) * 5 + (in.pointGrains - 100) / 25 * 3 + camOffset(in.cam);
    // A manual entry has no rated speed and gets no speed correction.
    if (in.bowSpeedFps && *in.bowSpeedFps >= 340)
        w += 3;
    if (in.fingers)
        w += 5;
    return w;
}

SpineFit fit(double spineError)
{
    // The size of the error alone picks the band, with 25 and 60 still inside theirs. The sign
    // matters only in fitLabel, where a positive error means weak.
    const double e = std::fabs(spineError);
    if (e <= 25)
        return SpineFit::onSpine;
    return e <= 60 ? SpineFit::little : SpineFit::beyond;
}

QString fitLabel(double spineError)
{
    switch (fit(spineError)) {
    case SpineFit::onSpine: return QStringLiteral("On spine");
    case SpineFit::little: return spineError > 0 ? QStringLiteral("A little weak") : QStringLiteral("A little stiff");
    case SpineFit::beyond: return spineError > 0 ? QStringLiteral("Weak") : QStringLiteral("Stiff");
    }
    return {};
}

QStringList plausibility(const SpineInputs &in, double s)
{
    QStringList list;
    const double w = in.drawWeightLb, l = in.arrowLengthIn, p = in.pointGrains;
    // The limits themselves pass without a remark: 20 lb and 90 lb are accepted, 19 and 91 are
    // not. Several warnings can be returned together, in this order.
    if (w < 20 || w > 90)
        list << QStringLiteral("A peak draw weight of %1 lb is unusual -- check it is the weight at your draw length, "
                               "in pounds.")
                    .arg(fixed(w, 0));
    if (l < 22 || l > 34)
        list << QStringLiteral("An arrow length of %1 in is unusual -- measure from the nock groove to the end of the "
                               "shaft, in inches.")
                    .arg(fixed(l, 1));
    if (p < 40 || p > 300)
        list << QStringLiteral("A point weight of %1 gr is unusual -- most points are 70 to 250 gr.").arg(fixed(p, 0));
    // Here the limits do count, so 150 and 700 both trigger the warning.
    if (s >= 700 || s <= 150)
        list << QStringLiteral("This setup is at the very end of the spine chart, so treat the ranking as a rough "
                               "guide and ask a pro shop to check it.");
    return list;
}

QString guidance(double s, double l, double p)
{
    QStringList parts;
    parts << QStringLiteral("Static spine for a shaft cut to %1 in; ±25 is on spine.").arg(fixed(l, 1));
    // This tip and the one for 500 and above exclude each other, and a spine between 250 and 500
    // gets neither. The point weight is compared after formatting without decimals, so 99.8 gr is
    // treated as 100.
    if (s <= 250)
        parts << QStringLiteral("Stiff territory: a 250/200 shaft is heavy -- if you want speed, dropping to a %1 lets "
                                "a 300 work.")
                     .arg(fixed(p, 0) == QStringLiteral("100") ? QStringLiteral("75-85 gr point")
                                                               : QStringLiteral("lighter point"));
    if (s >= 500)
        parts << QStringLiteral("Light setup: watch minimum arrow weight (5 gr per lb of draw weight) and keep FOC "
                                "above 10% for broadheads.");
    parts << QStringLiteral("Slightly stiff shoots cleaner than slightly weak with a release -- if two spines straddle "
                            "the number, take the stiffer one and tune with point weight; a real 2026 test found "
                            "stiffer never lost to the calculated target.");
    parts << QStringLiteral("Hunting: 12–16% FOC and 6.5+ gr/lb of draw weight; target and 3D: lighter and faster, "
                            "8–12% FOC. FOC moved broadhead groups more than spine choice did in that same test -- "
                            "worth chasing before agonizing over the exact spine number.");
    return parts.join(QLatin1Char(' '));
}

} // namespace spine_advice
