#pragma once

#include <QWidget>

#include <array>
#include <functional>

class EdgeScroll;
class NavigationStack;
class QButtonGroup;
class QFrame;
class QKeyEvent;
class QLabel;
class QPropertyAnimation;
class QStackedWidget;
class QVBoxLayout;

// The strip above the content while the connection is down.
class OfflineBanner : public QWidget
{
    Q_OBJECT
public:
    static constexpr int animationMs = 200;
    explicit OfflineBanner(QWidget *parent = nullptr);
    void setOffline(bool offline);
    bool isOffline() const { return _offline; }
    // The height the strip has when fully shown.
    int fullHeight() const;

private:
    bool _offline = false;
    QLabel *_text;
    QPropertyAnimation *_animation;
};

// The rail or bottom bar with the five section destinations.
class SectionNavigation : public QWidget
{
    Q_OBJECT
public:
    SectionNavigation(Qt::Orientation orientation, QWidget *parent = nullptr);
    void setCurrent(int index);
    QWidget *destination(int index) const;

signals:
    void chosen(int index);

private:
    QButtonGroup *_group;
};

// The home page once an archer exists and the user is signed in or a guest:
// five sections with one navigation stack each, a navigation rail at 840 px and
// wider (bottom bar below), the offline banner, and the keys Ctrl+1..5 (pick a
// section), Escape and Alt+Left (back).
class AppShell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int sectionCount = 5;
    enum Section { Home = 0, Coaching = 1, Score = 2, Tools = 3, Profile = 4 };
    using RootBuilders = std::array<std::function<QWidget *()>, sectionCount>;

    // Missing builders get placeholder pages.
    explicit AppShell(RootBuilders roots = {}, QWidget *parent = nullptr);
    ~AppShell() override;

    static QString sectionLabel(int index);

    int currentIndex() const { return _index; }
    NavigationStack *stack(int index) const { return _stacks[std::size_t(index)]; }
    NavigationStack *currentStack() const { return stack(_index); }

    // Picks a section; picking the current one again returns its stack to the root
    // page when `reselectPops`.
    void select(int index, bool reselectPops = true);
    // One step back in the current section: an open detail pane first, then a page.
    void back();
    // The platform back action: a page of the section, else Home.
    void systemBack();
    // The keyboard hook; true when the key was used.
    bool handleKey(const QKeyEvent &event);

    void setOffline(bool offline);
    OfflineBanner *offlineBanner() const { return _offline; }
    // Puts `banner` first in the section column, above the offline strip.
    void setTopBanner(QWidget *banner);
    bool isWide() const { return _wide; }
    SectionNavigation *rail() const { return _rail; }
    SectionNavigation *bottomBar() const { return _bottomBar; }
    EdgeScroll *edgeScroll() const { return _edge; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyWidth(int width);
    // Ctrl+digit: the section, with the keys on a control of its page.
    void selectByKeys(int index);
    void reclaimFocus();
    // The control of the shown page that takes the keys when it shows: its first
    // one; none when it has none.
    QWidget *firstControlOfPage() const;
    bool rootStackCanPop() const;

    int _index = 0;
    std::array<NavigationStack *, sectionCount> _stacks{};
    QStackedWidget *_sections;
    OfflineBanner *_offline;
    QVBoxLayout *_column = nullptr;
    EdgeScroll *_edge;
    SectionNavigation *_rail;
    QFrame *_divider;
    SectionNavigation *_bottomBar;
    bool _wide = false;
    bool _layoutKnown = false;
};
