/*
 * An optional block of purchase details that folds down to a single button. Stored details decide
 * whether it starts open; after that open() and remove() set _open and refresh() shows either the
 * button or the body. values() reads the widgets without looking at _open, so closing the section
 * has to empty them.
 */
#include "features/profiles/ui/forms/purchase_section.h"

#include "features/profiles/ui/forms/equipment_fields.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/number_rules.h"
#include "widgets/form_actions.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/number_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace profiles;

// One detail is enough: a retailer with cost 0 and no date still opens the section.
bool PurchaseSection::hasDetails(const Values &values)
{
    return values.costUsd > 0 || !values.retailer.isEmpty() || values.purchasedAt.has_value();
}

PurchaseSection::PurchaseSection(const Values &values, const QStringList &retailers, const QString &retailerHint,
                                 QWidget *parent)
    : QWidget(parent), _open(hasDetails(values))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _add = textButton(QStringLiteral("Add purchase details"));
    connect(_add, &QPushButton::clicked, this, &PurchaseSection::open);
    column->addWidget(_add, 0, Qt::AlignLeft);

    _body = new QWidget;
    auto *body = new QVBoxLayout(_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(new QLabel(QStringLiteral("Purchase details (optional)")));
    auto *row = new QHBoxLayout;
    NumberFieldOptions cost;
    cost.label = QStringLiteral("Cost");
    cost.unit = QStringLiteral("USD");
    cost.min = 0;
    _cost = new NumberField(cost);
    // Cost 0 stands for "not given" and shows as an empty field, which values() reads back as 0.
    _cost->setText(values.costUsd > 0 ? fmt(values.costUsd, 2) : QString());
    row->addWidget(_cost, 1);
    const QDate today = QDate::currentDate();
    _date = new DateButton(QStringLiteral("Date purchased"),
                           values.purchasedAt ? std::optional<QDate>(values.purchasedAt->date()) : std::nullopt,
                           QDate(2000, 1, 1), today, today);
    row->addWidget(_date, 1);
    body->addLayout(row);
    // Callers may pass retailers with blanks and repeats, one per bow or gear item; they are
    // reduced here.
    _retailer = new AutocompleteTextField(QStringLiteral("Retailer"), distinctSorted(retailers));
    _retailer->setPlaceholderText(retailerHint);
    _retailer->setText(values.retailer);
    body->addWidget(_retailer);
    auto *removeButton = textButton(QStringLiteral("Remove purchase details"));
    DestructiveControls::mark(removeButton);
    connect(removeButton, &QPushButton::clicked, this, &PurchaseSection::remove);
    body->addWidget(removeButton, 0, Qt::AlignRight);
    column->addWidget(_body);
    refresh();
}

void PurchaseSection::open()
{
    _open = true;
    refresh();
}

// The fields are emptied and not merely hidden, since values() would otherwise still return the
// old details and a save would store them.
void PurchaseSection::remove()
{
    _open = false;
    _cost->setText(QString());
    _retailer->setText(QString());
    _date->setDate(std::nullopt);
    refresh();
}

PurchaseSection::Values PurchaseSection::values() const
{
    Values out;
    // Blank text falls back to 0, and -5 is raised to 0.
    out.costUsd = std::max(0.0, parseNum(_cost->text(), 0));
    // Only the day is kept: the stored time is midnight, whatever time the original value had.
    if (_date->date())
        out.purchasedAt = QDateTime(*_date->date(), QTime(0, 0));
    out.retailer = _retailer->text().trimmed();
    return out;
}

void PurchaseSection::refresh()
{
    _add->setVisible(!_open);
    _body->setVisible(_open);
}
