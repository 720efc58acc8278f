/*
 * Builds number fields from a list of measure specs into a grid, validates such a set of fields,
 * and prepares suggestion lists. The map is keyed by the label text, so callers find a field again
 * by the label from its spec.
 */
#include "features/profiles/ui/forms/equipment_fields.h"

#include <QGridLayout>

#include <algorithm>

namespace profiles {

void addMeasureFields(QGridLayout *grid, const std::vector<MeasureSpec> &specs, std::map<QString, NumberField *> &fields,
                      int columns)
{
    // Counts on from what the grid already holds: with 3 items and 2 columns the first new field
    // lands in row 1, column 1.
    int index = grid->count();
    for (const MeasureSpec &spec : specs) {
        NumberFieldOptions options;
        options.label = QString::fromUtf8(spec.label);
        options.unit = QString::fromUtf8(spec.unit);
        options.min = spec.min;
        options.max = spec.max;
        options.required = spec.required;
        options.helper = QString::fromUtf8(spec.note);
        auto *field = new NumberField(options);
        fields[options.label] = field;
        grid->addWidget(field, index / columns, index % columns);
        ++index;
    }
}

bool validateAll(const std::map<QString, NumberField *> &fields)
{
    bool valid = true;
    // validate() stands left of && so that it runs for each field, even after one has failed.
    for (const auto &[label, field] : fields)
        valid = field->validate() && valid;
    return valid;
}

QStringList distinctSorted(const QStringList &values)
{
    QStringList out;
    for (const QString &value : values)
        if (!value.trimmed().isEmpty() && !out.contains(value))
            out << value;
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a < b; });
    return out;
}

} // namespace profiles
