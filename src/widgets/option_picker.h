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
// ("Add a new bow...") whose `onAdd` opens what creates an item and returns at once;
// it calls `added` with the new item once made, which the field then chooses.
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
        std::function<void(std::function<void(const T &)> added)> onAdd;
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
        if (choice.add) {
            add();
            return;
        }
        if (choice.index < 0 || std::size_t(choice.index) >= _items.options.size())
            return;
        settle(_items.options[std::size_t(choice.index)]);
    }

    // The add entry's form opens and this returns: a store change while it is open
    // may rebuild the page and this field with it. The new item then still becomes
    // the owner's choice.
    void add()
    {
        QPointer<OptionPickerField> alive(this);
        QPointer<QObject> owner(_items.owner);
        const bool hasOwner = _items.owner != nullptr;
        const auto onAdd = _items.onAdd;
        onAdd([alive, owner, hasOwner, onChanged = _items.onChanged](const T &made) {
            if (alive) {
                if (std::find(alive->_items.options.begin(), alive->_items.options.end(), made)
                    == alive->_items.options.end())
                    alive->_items.options.push_back(made);
                alive->settle(made);
            } else if (hasOwner && owner && onChanged) {
                onChanged(std::optional<T>(made));
            }
        });
    }

    void settle(const T &chosen)
    {
        const auto onChanged = _items.onChanged;
        const std::optional<T> picked = chosen;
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
