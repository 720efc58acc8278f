#pragma once

#include "widgets/number_field.h"

#include <QStringList>

#include <map>

class ProfileRepository;
class ArcherRepository;
class QGridLayout;
class QWidget;

// What the bow and arrow forms share: their number fields and suggestion lists.
namespace profiles {

struct MeasureSpec
{
    const char *label;
    const char *unit;
    std::optional<double> min;
    std::optional<double> max;
    int decimals;
    bool required = false;
    const char *note = "";
};

// Makes the fields of `specs` into `fields`, laid out two to a row in `grid`.
void addMeasureFields(QGridLayout *grid, const std::vector<MeasureSpec> &specs, std::map<QString, NumberField *> &fields,
                      int columns = 2);
// Validates every field; true when all pass.
bool validateAll(const std::map<QString, NumberField *> &fields);
// The distinct non-empty values sorted by character code.
QStringList distinctSorted(const QStringList &values);

} // namespace profiles
