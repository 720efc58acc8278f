#pragma once

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class FieldValueText;
class QLabel;

// What the choice list gave back: the add entry, or the item at `index`.
struct OptionChoice
{
    bool add = false;
    int index = -1;
};

struct OptionChoiceList
{
    QString title;
    QStringList labels;
    std::vector<QString> subtitles;                    // per item, may be empty
    std::function<QWidget *(int index)> trailingOf;    // optional view at the right of an item
    int selected = -1;
    QString addLabel;                                  // empty: no add entry
};

class AdaptiveSheet;

// The choice list of an option picker as an adaptive sheet, opened without
// blocking; `onChosen` gets the choice, or nothing when dismissed. Nothing is
// delivered once `context` is gone (the sheet then closes).
AdaptiveSheet *openOptionPickerChoice(QWidget *context, const OptionChoiceList &list,
                                      std::function<void(const std::optional<OptionChoice> &)> onChosen);
// The blocking form (a local event loop until the list closes); prefer the one above.
std::optional<OptionChoice> showOptionPickerChoice(QWidget *context, const OptionChoiceList &list);

// The field part of OptionPickerField: looks like the other form fields, shows
// the current choice (or the placeholder) and opens the choice list on click.
class OptionPickerFieldBase : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        QString placeholder = QStringLiteral("Select");
        QString helper;
        QString helpTerm;
        bool enabled = true;
        bool required = false;
    };

    explicit OptionPickerFieldBase(const Options &options, QWidget *parent = nullptr);

    QString displayedText() const;
    std::optional<QString> error() const { return _error; }
    // The help term's "?" button, or none.
    QWidget *helpTip() const { return _helpTip; }
    // Form-level validation with the caller's validator.
    bool validate();

signals:
    void changed();

protected:
    virtual void choose() = 0;
    virtual std::optional<QString> runValidator() const = 0;
    void showValue(const std::optional<QString> &text);
    // After a choice: validates on interaction when required, and tells the form.
    void afterChoice();
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    Options _options;

private:
    void showError(const std::optional<QString> &message);

    FieldValueText *_value;
    QLabel *_errorLabel;
    QWidget *_helpTip = nullptr;
    std::optional<QString> _error;
    bool _pressed = false;
};

// A form field choosing one item of `options`, with an optional add entry
// ("Add a new bow...") whose `onAdd` creates an item that is then chosen.
template<class T>
class OptionPickerField : public OptionPickerFieldBase
{
public:
    struct Items
    {
        std::vector<T> options;
        std::function<QString(const T &)> labelOf;
        std::optional<T> value;
        std::function<void(const std::optional<T> &)> onChanged;
        QString addLabel;
        std::function<std::optional<T>()> onAdd;
        std::function<std::optional<QString>(const T &)> subtitleOf;
        std::function<QWidget *(const T &)> trailingOf;
        std::function<std::optional<QString>(const std::optional<T> &)> validator;
        // Whose state `onChanged` writes, when that is not the field's own page:
        // an item added while the page rebuilt its fields still reaches it.
        QObject *owner = nullptr;
    };

    OptionPickerField(const Options &options, Items items, QWidget *parent = nullptr)
        : OptionPickerFieldBase(options, parent), _items(std::move(items)), _formValue(_items.value)
    {
        refresh();
    }

    const std::optional<T> &formValue() const { return _formValue; }
    void setOptions(std::vector<T> options) { _items.options = std::move(options); }
    void setValue(const std::optional<T> &value)
    {
        _items.value = value;
        refresh();
    }

protected:
    void choose() override
    {
        OptionChoiceList list;
        list.title = _options.label;
        for (std::size_t i = 0; i < _items.options.size(); ++i) {
            const T &item = _items.options[i];
            list.labels.append(_items.labelOf(item));
            list.subtitles.push_back(_items.subtitleOf ? _items.subtitleOf(item).value_or(QString()) : QString());
            if (_items.value && *_items.value == item && list.selected < 0)
                list.selected = int(i);
        }
        if (_items.trailingOf)
            list.trailingOf = [this](int index) { return _items.trailingOf(_items.options[std::size_t(index)]); };
        if (_items.onAdd)
            list.addLabel = _items.addLabel;
        // Delivered only while this field lives: a pane rebuilt under the open
        // list takes the field with it and the list closes.
        openOptionPickerChoice(this, list, [this](const std::optional<OptionChoice> &choice) {
            if (choice)
                take(*choice);
        });
    }

    std::optional<QString> runValidator() const override
    {
        return _items.validator ? _items.validator(_formValue) : std::nullopt;
    }

private:
    // The caller's handlers may take this field down (a pane rebuilt from the new
    // value, a store change after an add): every handler runs from a copy, the
    // field's own state is settled before them, and nothing of the field is touched
    // once it is gone.
    void take(const OptionChoice &choice)
    {
        const auto onChanged = _items.onChanged;
        std::optional<T> picked;
        if (choice.add) {
            QPointer<QWidget> alive(this);
            QPointer<QObject> owner(_items.owner);
            const bool hasOwner = _items.owner != nullptr;
            const auto onAdd = _items.onAdd;
            picked = onAdd(); // may open its own form
            if (!picked)
                return;
            if (!alive) {
                // Rebuilt meanwhile: the new item still becomes the owner's choice.
                if (hasOwner && owner && onChanged)
                    onChanged(picked);
                return;
            }
            if (std::find(_items.options.begin(), _items.options.end(), *picked) == _items.options.end())
                _items.options.push_back(*picked);
        } else {
            if (choice.index < 0 || std::size_t(choice.index) >= _items.options.size())
                return;
            picked = _items.options[std::size_t(choice.index)];
        }
        _formValue = picked;
        _items.value = picked;
        refresh();
        QPointer<QWidget> alive(this);
        if (onChanged)
            onChanged(picked);
        if (alive)
            afterChoice();
    }

    void refresh()
    {
        showValue(_items.value ? std::optional<QString>(_items.labelOf(*_items.value)) : std::nullopt);
    }

    Items _items;
    std::optional<T> _formValue;
};
