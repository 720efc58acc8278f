#pragma once

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <optional>

class AutocompleteTextField;
class NumberField;
class QPushButton;

namespace profiles {
class DateButton;
}

// The optional purchase details of a bow, an arrow or a gear item: closed, a button
// "Add purchase details"; open, cost, purchase date and retailer, and a button that
// removes them all again.
class PurchaseSection : public QWidget
{
    Q_OBJECT
public:
    struct Values
    {
        double costUsd = 0;
        std::optional<QDateTime> purchasedAt;
        QString retailer;
    };

    PurchaseSection(const Values &values, const QStringList &retailers, const QString &retailerHint,
                    QWidget *parent = nullptr);

    bool isOpen() const { return _open; }
    void open();
    // Closes the section and empties cost, date and retailer.
    void remove();
    // What a save stores: a cost below 0 or unreadable is 0.
    Values values() const;
    NumberField *costField() const { return _cost; }
    AutocompleteTextField *retailerField() const { return _retailer; }
    profiles::DateButton *dateButton() const { return _date; }

    // True when the stored values show purchase details.
    static bool hasDetails(const Values &values);

private:
    void refresh();

    bool _open;
    QPushButton *_add;
    QWidget *_body;
    NumberField *_cost;
    profiles::DateButton *_date;
    AutocompleteTextField *_retailer;
};
