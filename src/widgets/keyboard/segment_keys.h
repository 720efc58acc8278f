#pragma once

#include <QList>
#include <QObject>

class QAbstractButton;
class QWidget;

// A segmented control (checkable buttons of the "segment" variant side by side in one
// layout, or in one button group) is one stop for Tab and Shift+Tab: the keys land on
// its selected segment, or on its first when none is selected, from either side, and
// the next Tab leaves the control. The arrows still move along the segments. Installed,
// it does so for the whole application. One per application, alive as long as its parent.
class SegmentKeys : public QObject
{
    Q_OBJECT
public:
    explicit SegmentKeys(QObject *parent = nullptr);
    ~SegmentKeys() override;

    // Whether `widget` is a segment of a segmented control.
    static bool isSegment(const QWidget *widget);
    // The segments of the control `segment` is part of, in the order of its layout;
    // empty when it is no segment.
    static QList<QAbstractButton *> segmentsOf(QAbstractButton *segment);
    // The segment of the control that Tab lands on: the selected one that can take
    // the keys, else the first that can.
    static QAbstractButton *tabStopOf(const QList<QAbstractButton *> &segments);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _moving = false;
};
