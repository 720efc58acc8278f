#pragma once

#include <QLayout>
#include <QList>

// A layout that places its items left to right and wraps them onto new lines,
// each line's items centred on it.
class FlowRow : public QLayout
{
public:
    explicit FlowRow(QWidget *parent = nullptr, int hSpacing = 8, int vSpacing = 8);
    ~FlowRow() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _h;
    int _v;
};
