#pragma once

#include "widgets/option_picker.h"
#include "widgets/required_text_field.h"

#include <QDate>
#include <QFrame>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <optional>

class FormProblem;
class QButtonGroup;
class ServiceRegistry;
class QLabel;
class QWidget;

// Small building blocks shared by the profile screens.
namespace profiles {

// A picker field's options with only its label.
inline OptionPickerFieldBase::Options pickerOptions(const QString &label)
{
    OptionPickerFieldBase::Options options;
    options.label = label;
    return options;
}
inline RequiredTextFieldOptions requiredName(const QString &label, bool nameMode = false)
{
    RequiredTextFieldOptions options;
    options.label = label;
    options.nameMode = nameMode;
    return options;
}

// A push button drawn in a style variant of the theme ("outlined", "chip", ...).
QPushButton *variantButton(const QString &text, const char *variant, QWidget *parent = nullptr);
QPushButton *textButton(const QString &text, QWidget *parent = nullptr);
QPushButton *tonalButton(const QString &text, QWidget *parent = nullptr);
QPushButton *filledButton(const QString &text, QWidget *parent = nullptr);
QLabel *titleLabel(const QString &text, double scale = 1.35, QWidget *parent = nullptr);
QLabel *mutedLabel(const QString &text, QWidget *parent = nullptr);
// Outside text (server messages, catalog notes) is never read as markup.
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr);

// A row of checkable segments; `chosen` gets the index of a picked one.
QWidget *segmentRow(const QStringList &labels, int selected, const std::function<void(int)> &chosen,
                    QButtonGroup **groupOut = nullptr, QWidget *parent = nullptr);

// `content` in a frameless scroll area that resizes it.
QWidget *scrolling(QWidget *content);
// Runs `rebuild` once at the next turn of the event loop after any change of the
// archer or profile store, for as long as `owner` lives.
void rebuildOnStoreChange(QWidget *owner, ServiceRegistry &services, std::function<void()> rebuild);
// Runs a store write; on failure logs it under `context`, shows "Couldn't save.
// Try again." in `problem` (while that still exists) and returns false.
bool tryStore(const QString &context, FormProblem *problem, const std::function<void()> &write);

// A modal calendar from `first` to `last` over `context`'s window, opened without waiting:
// `onPicked` gets the chosen date unless `holder` has gone by then; nothing when dismissed.
void pickDate(QWidget *context, QObject *holder, const QDate &first, const QDate &last, const QDate &initial,
              std::function<void(const QDate &)> onPicked);

// A field-looking button that shows a date ("Not set" while none) and opens pickDate.
class DateButton : public QPushButton
{
    Q_OBJECT
public:
    DateButton(const QString &label, std::optional<QDate> date, QDate first, QDate last, QDate fallback,
               QWidget *parent = nullptr);
    std::optional<QDate> date() const { return _date; }
    void setDate(const std::optional<QDate> &date);

signals:
    void picked(const QDate &date);

private:
    void refresh();

    QString _label;
    std::optional<QDate> _date;
    QDate _first, _last, _fallback;
};

} // namespace profiles

namespace profiles {

// A card row: optional leading view, title, optional subtitle, optional trailing
// view; a click anywhere but the trailing view runs `onClick`.
class CardRow : public QFrame
{
    Q_OBJECT
public:
    CardRow(QWidget *leading, const QString &title, const QString &subtitle, QWidget *trailing,
            std::function<void()> onClick, QWidget *parent = nullptr);
    QLabel *titleLabel() const { return _title; }
    QLabel *subtitleLabel() const { return _subtitle; }
    void click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *_title;
    QLabel *_subtitle;
    std::function<void()> _onClick;
};

// A round icon standing in for a drawn symbol: the text's first character in a tinted circle.
QWidget *roundGlyph(const QString &glyph, int size = 36, QWidget *parent = nullptr);
// The same tinted circle around a stock icon (drawn, so it never depends on a font's glyphs).
QWidget *roundStockIcon(const QString &iconName, int size = 36, QWidget *parent = nullptr);

} // namespace profiles
