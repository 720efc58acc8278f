#pragma once

#include <QMargins>
#include <QScrollArea>

#include <optional>
#include <vector>

struct AdaptiveSectionsOptions
{
    QMargins padding{16, 16, 16, 16};
    std::optional<int> splitAt; // index of the first section of the right column
    int leftFlex = 1;
    int rightFlex = 1;
    int breakpoint = 900;
};

// A list cut into sections at its SectionHeaders: one scrolling column when
// narrower than the breakpoint or with fewer than two sections, else two
// top-aligned columns (balanced by view count) that scroll with the page.
// Views before the first header stay above both columns.
class AdaptiveSections : public QScrollArea
{
    Q_OBJECT
public:
    AdaptiveSections(std::vector<QWidget *> children, AdaptiveSectionsOptions options = {}, QWidget *parent = nullptr);

    // Lays the list out again around these children (the ones kept keep their state).
    // Children left out stay with the list, hidden, for the caller to delete.
    void setChildren(std::vector<QWidget *> children);

    bool isTwoColumns() const { return _twoColumns; }
    // Sections in the left column (0 in the one-column form).
    int leftSections() const { return _leftSections; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void split();
    void arrange(int width);
    void fitPageHeight();

    std::vector<QWidget *> _children;
    AdaptiveSectionsOptions _options;
    std::vector<QWidget *> _lead;
    std::vector<std::vector<QWidget *>> _sections;
    QWidget *_page;
    std::optional<bool> _arranged;
    bool _twoColumns = false;
    int _leftSections = 0;
};
