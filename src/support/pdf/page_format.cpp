/*
 * Chooses the scorecard's paper from a region code and reads such a code from the operating
 * system's locale.
 */
#include "support/pdf/page_format.h"

#include <QLocale>

PageFormat scorecardPageFormat(const std::optional<QString> &regionCode)
{
    static const QStringList letterCodes{QStringLiteral("US"), QStringLiteral("CA"), QStringLiteral("MX"),
                                         QStringLiteral("CL"), QStringLiteral("CO"), QStringLiteral("VE"),
                                         QStringLiteral("PH"), QStringLiteral("CR"), QStringLiteral("GT"),
                                         QStringLiteral("PA"), QStringLiteral("DO"), QStringLiteral("PR")};
    // Upper-casing lets "us" match, and an absent code is treated like an empty one.
    const QString code = regionCode.value_or(QString()).toUpper();
    if (code.isEmpty() || letterCodes.contains(code))
        return PageFormat::letter();
    return PageFormat::a4();
}

QString systemRegionCode()
{
    const QLocale system = QLocale::system();
    // The empty result makes scorecardPageFormat choose Letter when the system names no territory.
    if (system.territory() == QLocale::AnyTerritory)
        return {};
    return QLocale::territoryToCode(system.territory());
}
