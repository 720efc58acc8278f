#pragma once

#include <QObject>

class QWidget;

// The mouse wheel over a field the user is not in (a combo box, a spin box, a
// slider) goes on to what holds the field, so that scrolling a form never changes
// a value in passing: the page scrolls under the pointer as if the field were not
// there. A field the user clicked or tabbed into takes the wheel as before. The
// wheel never puts the focus in such a field. One per application, alive as long
// as its parent.
class FieldWheelGuard : public QObject
{
    Q_OBJECT
public:
    explicit FieldWheelGuard(QObject *parent = nullptr);
    ~FieldWheelGuard() override;

    // Whether the wheel changes the value of `widget` (scroll bars scroll: they are not fields).
    static bool isWheelField(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
