#pragma once

#include "widgets/brand_app_bar.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

#include <functional>
#include <optional>

template<class T>
class OptionPickerField;
class NumberField;
class QLayout;
class QScrollArea;
class QVBoxLayout;

// Building blocks shared by the tool pages.
namespace tool_parts {

// The scheme colours of the palette's theme (light or dark by its window colour).
QColor primaryContainer(const QPalette &palette);
QColor onPrimaryContainer(const QPalette &palette);
QColor primary(const QPalette &palette);
QColor secondary(const QPalette &palette);
QColor outline(const QPalette &palette);
QColor outlineVariant(const QPalette &palette);
QColor onSurfaceVariant(const QPalette &palette);
bool isDark(const QPalette &palette);

// A card with a vertical layout (12/10 insets); `tinted` fills it with the primary container colour.
QFrame *card(QWidget *parent = nullptr, bool tinted = false);
// Wrapping text; `muted` in the placeholder colour, `small` one point smaller.
QLabel *text(const QString &text, bool muted = false, bool small = false, QWidget *parent = nullptr);
// Text in the error colour, one point smaller unless `small` is false.
QLabel *errorText(const QString &text, bool small = true, QWidget *parent = nullptr);
// Sets the weight of a label's font (600 semi-bold, 700 bold) and an optional size factor.
void styleText(QLabel *label, int weight, double scale = 1.0);
// Empties a layout for a rebuild; its widgets leave at once and are deleted later.
void clear(QLayout *layout);
// A thin horizontal line.
QFrame *divider(QWidget *parent = nullptr);

// A picker of a row id (a bow, an arrow) with a first choice for none.
struct IdChoice
{
    qint64 id = 0;
    QString label;
};
struct IdPickerOptions
{
    QString label;
    QString placeholder;
    QString noneLabel;  // the label of the none choice and of an id no choice carries
    QList<IdChoice> choices;
    std::optional<qint64> value;
    std::function<void(std::optional<qint64>)> onChanged;
    QString addLabel; // empty: no add entry
    // Opens what adds an item and returns; `added` gets the new id once it is made.
    std::function<void(std::function<void(qint64 id)> added)> onAdd;
    // Whose state `onChanged` writes: an item added while the picker was rebuilt still
    // reaches it.
    QObject *owner = nullptr;
};
OptionPickerField<std::optional<qint64>> *idPicker(const IdPickerOptions &options);

// One number field of a calculator.
struct CalcField
{
    QString label;
    QString unit;
    QString helper; // the line under the field
    bool required = false;
    double min = 0;
    double max = 0;
    QString term = {};       // glossary term of its "?"
    QString name = {};       // object name; the label when empty
    QString remembered = {}; // remembered-input key: the text is kept between visits; empty: not kept
    QString fallback = {};   // the remembered text before anything was typed
};
NumberField *calcField(const CalcField &field);

// A tool page's frame: the app bar over a scrolling column with 16 px side margins.
// `column` is where the page puts its content; it ends in a stretch.
struct PageFrame
{
    BrandAppBar *bar = nullptr;
    QScrollArea *scroll = nullptr;
    QVBoxLayout *column = nullptr;
};
PageFrame makePage(QWidget *page, BrandAppBar::Options bar);

} // namespace tool_parts
