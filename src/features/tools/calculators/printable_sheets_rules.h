#pragma once

#include "features/scoring/round_format.h"
#include "support/pdf/page_format.h"

#include <QString>

#include <functional>
#include <optional>

class TapeLayout;

enum class SheetKind { target, scorecard };

// Where the device is: the territory code of the system locale, or none. Tests
// and other platforms put their own source in place.
using RegionSource = std::function<std::optional<QString>()>;
RegionSource systemRegionSource();

namespace printable_sheets {

// A withdrawn region code replaced by its successor ("DD" → "DE").
std::optional<QString> currentRegionCode(const std::optional<QString> &code);
// Letter or A4 for the region.
PageFormat pageFor(const std::optional<QString> &regionCode);
// "WA 18 m (40 cm) target", "3D scorecard".
QString sheetName(SheetKind kind, const RoundFormat &format);
// The share file name of a sheet: "WA_18_m_40_cm_target.pdf".
QString sheetFileName(SheetKind kind, const RoundFormat &format);
// A picker line: "3D course", else "WA 18 m (40 cm) · 60 arrows at 18 m, 600 possible".
QString formatChoice(const RoundFormat &format);
// How the face prints on `page`: full size or shrunk, with where to stand.
QString sizeNote(const RoundFormat &format, const PageFormat &page);

inline constexpr int minTargets = 5;
inline constexpr int maxTargets = 40;
inline const QString failure = QStringLiteral("Couldn't make the PDF. Try again.");

} // namespace printable_sheets

namespace label_sheet {

// "Tape: 12.7 mm wide, 127 mm long."
QString tapeSizeText(const TapeLayout &layout);
// The share text: "Sight tape, 12.7 x 127 mm".
QString shareText(const TapeLayout &layout);
// "Hunting_bow_sight_tape.png"; "sight_tape.png" for a title with nothing to keep.
QString pngFileName(const QString &title);

inline const QString imageFailure =
    QStringLiteral("Couldn't prepare the label image. Try \"System print dialog\" below instead.");
inline const QString printFailure =
    QStringLiteral("Couldn't open the print dialog on this device. Try \"Send image to a label app\" instead.");

} // namespace label_sheet
