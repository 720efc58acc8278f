/*
 * Works out messages, parsed values and layout numbers for forms. The functions share no state and
 * depend only on their arguments, so they can be called in any order.
 */
#include "support/form_rules.h"

#include "support/number_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

std::optional<QString> stillNeeded(const QStringList &labels)
{
    if (labels.isEmpty())
        return std::nullopt;
    const QString prefix = QStringLiteral("Still needed: ");
    if (labels.size() == 1)
        return prefix + labels.front() + QStringLiteral(".");
    const QStringList allButLast = labels.mid(0, labels.size() - 1);
    return prefix + allButLast.join(QStringLiteral(", ")) + QStringLiteral(" and ") + labels.back()
           + QStringLiteral(".");
}

std::optional<double> distanceYdFrom(const QString &text)
{
    const std::optional<double> value = parseDecimal(text);
    if (!value || *value <= 0 || *value > 200)
        return std::nullopt;
    return value;
}

QStringList autocompleteSuggestions(const QStringList &options, const QString &text)
{
    // An empty string is contained in every option, so without this check an empty field would
    // suggest the whole list.
    if (text.trimmed().isEmpty())
        return {};
    const QString needle = text.toLower();
    QStringList result;
    for (const QString &option : options) {
        const QString lower = option.toLower();
        if (lower != needle && lower.contains(needle))
            result.append(option);
    }
    return result;
}

int sectionSplitIndex(const std::vector<int> &sectionSizes, std::optional<int> splitAt)
{
    const int sections = int(sectionSizes.size());
    // Leaves early because the clamp at the end needs an upper bound of at least 1, which takes
    // two sections.
    if (sections < 2)
        return 1;
    int k = 1;
    if (splitAt) {
        k = *splitAt;
    } else {
        const int total = std::accumulate(sectionSizes.begin(), sectionSizes.end(), 0);
        int best = total;
        int before = 0;
        for (int i = 1; i < sections; ++i) {
            before += sectionSizes[std::size_t(i - 1)];
            // The difference between the right and left columns if section i starts the right one.
            // Sizes {1, 2, 3} total 6: i = 1 scores 4, i = 2 scores 0, so k becomes 2. The strict
            // comparison below keeps the earliest split on a tie.
            const int score = std::abs(total - 2 * before);
            if (score < best) {
                best = score;
                k = i;
            }
        }
    }
    return std::clamp(k, 1, sections - 1);
}

std::optional<QString> checkRequiredText(const QString &text, bool nameMode)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Required");
    if (nameMode && text.contains(QLatin1Char('@')))
        return QStringLiteral("Enter your name, not an email address");
    return std::nullopt;
}

FieldGridColumns fieldGridColumns(int children, std::optional<double> width, double minCellWidth, double textScale,
                                  double gap)
{
    if (children <= 0)
        return {};
    if (!width)
        return {children, std::nullopt};
    const double scale = std::clamp(textScale, 1.0, 2.0);
    // n cells need n * cell + (n - 1) * gap, so adding one gap to the width lets a plain division
    // count them. Width 500, cell 150, scale 1 and gap 12 give 512 / 162 = 3.16, so 3 columns of
    // (500 - 24) / 3 = 158.67 each.
    const double fitting = std::floor((*width + gap) / (minCellWidth * scale + gap));
    // Clamped while still a double, so a huge quotient can't overflow the conversion to int.
    const int columns = int(std::clamp(fitting, 1.0, double(children)));
    return {columns, std::max(0.0, (*width - (columns - 1) * gap) / columns)};
}
