/*
 * Supplies the wording, file names and page choice for printable targets, scorecards and sight
 * tape labels. A region code passes through the table of successors before it selects a page
 * format, and that page in turn decides the scale reported by sizeNote. Display names are built
 * first and file names derived from them, so the two stay in step.
 */
#include "features/tools/calculators/printable_sheets_rules.h"

#include "features/scoring/results/pdf/printable_sheets.h"
#include "features/sight_tape/tape_layout.h"
#include "features/tools/calculators/calc_text.h"

#include <QHash>

#include <cmath>

RegionSource systemRegionSource()
{
    // The region is looked up when the returned function is called, not when it is created. An
    // empty code becomes no value, so callers have one form of "unknown" to handle.
    return []() -> std::optional<QString> {
        const QString code = systemRegionCode();
        if (code.isEmpty())
            return std::nullopt;
        return code;
    };
}

namespace printable_sheets {

std::optional<QString> currentRegionCode(const std::optional<QString> &code)
{
    static const QHash<QString, QString> successors{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")}};
    if (!code)
        return std::nullopt;
    // A code that is not in the table is its own default and comes back unchanged.
    return successors.value(*code, *code);
}

PageFormat pageFor(const std::optional<QString> &regionCode)
{
    return scorecardPageFormat(currentRegionCode(regionCode));
}

QString sheetName(SheetKind kind, const RoundFormat &format)
{
    if (kind == SheetKind::target)
        return format.name() + QStringLiteral(" target");
    const QString name = format.id() == QStringLiteral("3d") ? QStringLiteral("3D") : format.name();
    return name + QStringLiteral(" scorecard");
}

QString sheetFileName(SheetKind kind, const RoundFormat &format)
{
    return calc::safeFileName(sheetName(kind, format), QStringLiteral("pdf"));
}

QString formatChoice(const RoundFormat &format)
{
    if (format.id() == QStringLiteral("3d"))
        return QStringLiteral("3D course");
    return format.name() + QStringLiteral(" · ") + format.description();
}

QString sizeNote(const RoundFormat &format, const PageFormat &page)
{
    // Page sizes are in points, 72 to the inch, and the layout gets what remains after 1 in of
    // width and 1.6 in of height. A Letter page of 612 x 792 points leaves 7.5 x 9.4 in.
    const TargetSheetLayout layout = layoutTargetSheet(format, page.width / 72 - 1, page.height / 72 - 1.6);
    // The small tolerance lets a scale a hair under 1 from floating-point division still count as
    // full size.
    if (layout.scale >= 0.999) {
        QString text = QStringLiteral("Prints at full size: ") + calc::fixed(layout.faceDiameterIn, 1)
                       + QStringLiteral(" in across");
        if (layout.count >= 2)
            text += QStringLiteral(", %1 faces on the page").arg(layout.count);
        return text + QLatin1Char('.');
    }
    return QStringLiteral("The real face is %1 in across, so it is shrunk to %2% to fit the page (%3 in). ")
               .arg(calc::fixed(layout.faceDiameterIn, 1), calc::whole(layout.scale * 100),
                    calc::fixed(layout.printedDiameterIn, 1))
           + distanceNote(layout, format);
}

} // namespace printable_sheets

namespace label_sheet {

namespace {

QString widthMm(const TapeLayout &layout)
{
    return calc::fixed(layout.style().widthIn * 25.4, 1);
}

QString lengthMm(const TapeLayout &layout)
{
    // Travel, header and a fixed 0.36 in are summed before conversion: 4 + 0.64 + 0.36 = 5 in
    // gives 127 mm.
    return calc::fixed((layout.travelIn() + layout.headerIn() + 0.36) * 25.4, 0);
}

} // namespace

QString tapeSizeText(const TapeLayout &layout)
{
    return QStringLiteral("Tape: %1 mm wide, %2 mm long.").arg(widthMm(layout), lengthMm(layout));
}

QString shareText(const TapeLayout &layout)
{
    return QStringLiteral("Sight tape, %1 x %2 mm").arg(widthMm(layout), lengthMm(layout));
}

QString pngFileName(const QString &title)
{
    return calc::safeFileName(title, QStringLiteral("png"), QStringLiteral("sight_tape"));
}

} // namespace label_sheet
