#pragma once

#include <QWidget>

#include <vector>

// Fields laid out in as many equal columns as fit cells of at least
// `minCellWidth` (grown with the text scale), 12 apart, rows 18 apart, 8 below
// what precedes the grid; each at the top of its row at its own height. No
// children: the grid takes no space.
class FieldGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int gap = 12;
    static constexpr int rowGap = 18;
    static constexpr int topGap = 8;

    FieldGrid(const std::vector<QWidget *> &children, double minCellWidth, QWidget *parent = nullptr);

    // Columns used at the current width.
    int columns() const;

private:
    class Layout;
    Layout *_layout;
};
