#pragma once
// Drives an option picker by clicks, the way a user does: a click on the field
// opens its choice sheet; a click on a row of the sheet chooses.

#include "common/test_support.h"
#include "widgets/option_picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPointer>

// A left click in the middle of `target`, press and release.
inline void clickCentre(QWidget *target)
{
    const QPointF centre = QRectF(target->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, target->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, target->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Opens the choice sheet of `field` with a click; none when no sheet came up.
inline QDialog *openChoiceSheet(OptionPickerFieldBase *field)
{
    QWidget *before = QApplication::activeModalWidget();
    clickCentre(field);
    QDialog *sheet = nullptr;
    waitUntil([&] {
        QWidget *modal = QApplication::activeModalWidget();
        sheet = modal != before ? qobject_cast<QDialog *>(modal) : nullptr;
        return sheet != nullptr;
    });
    return sheet;
}

inline QList<QAbstractButton *> choiceRows(QDialog *sheet)
{
    return sheet->findChildren<QAbstractButton *>(QStringLiteral("optionRow"));
}

// Lets a closing sheet finish: the sheet itself is deleted later. What its choice
// queued (the page built anew) runs too, before the next click, as it does between
// two clicks of a user.
inline bool waitForSheetGone(QPointer<QDialog> sheet)
{
    const bool gone = waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !sheet;
    });
    QApplication::processEvents();
    return gone;
}

// Clicks row `index` of `field`'s choice sheet and waits for the sheet to go;
// false when the sheet or the row was missing.
inline bool chooseRow(OptionPickerFieldBase *field, int index)
{
    QPointer<QDialog> sheet = openChoiceSheet(field);
    if (!sheet)
        return false;
    const QList<QAbstractButton *> rows = choiceRows(sheet);
    if (index < 0 || index >= rows.size()) {
        sheet->reject();
        waitForSheetGone(sheet);
        return false;
    }
    clickCentre(rows.at(index));
    return waitForSheetGone(sheet);
}

// Clicks the row of `field`'s choice sheet whose label starts with `label`.
inline bool chooseLabel(OptionPickerFieldBase *field, const QString &label)
{
    QPointer<QDialog> sheet = openChoiceSheet(field);
    if (!sheet)
        return false;
    for (QAbstractButton *row : choiceRows(sheet))
        if (row->accessibleName().startsWith(label)) {
            clickCentre(row);
            return waitForSheetGone(sheet);
        }
    sheet->reject();
    waitForSheetGone(sheet);
    return false;
}

// The picker of `root` whose label (required mark aside) is `label`.
inline OptionPickerFieldBase *pickerNamed(QWidget *root, const QString &label)
{
    for (OptionPickerFieldBase *field : root->findChildren<OptionPickerFieldBase *>())
        if (field->accessibleName() == label || field->accessibleName() == label + QStringLiteral(" *"))
            return field;
    return nullptr;
}

// Clicks the "Add a new ..." entry at the foot of `field`'s choice sheet.
inline bool chooseAdd(OptionPickerFieldBase *field)
{
    QPointer<QDialog> sheet = openChoiceSheet(field);
    if (!sheet)
        return false;
    auto *add = sheet->findChild<QAbstractButton *>(QStringLiteral("addRow"));
    if (!add) {
        sheet->reject();
        waitForSheetGone(sheet);
        return false;
    }
    clickCentre(add);
    return waitForSheetGone(sheet);
}
