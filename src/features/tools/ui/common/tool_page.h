#pragma once

#include "widgets/brand_app_bar.h"
#include "widgets/rebuilt_part.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class QPushButton;
class QVBoxLayout;
class Repository;

// The frame of a tool page: the app bar over a body that is built afresh whenever a
// watched store reports a change (once per turn of the event loop), keeping its
// scroll and the keys (a RebuiltBody), with an optional extended floating button at
// the bottom right.
class ToolPage : public QWidget
{
    Q_OBJECT
public:
    ToolPage(BrandAppBar::Options bar, QWidget *parent = nullptr);

    // Which of the help and tutorial buttons a tool's bar carries, both keyed by its title.
    enum class BarHelp { none, help, tutorial, helpAndTutorial };
    // The bar of a tool: its title and icon, with Back even at the root of a section.
    static BrandAppBar::Options barOptions(const QString &title, const QString &icon, BarHelp help);

    // Builds the body now.
    void rebuild();
    // The floating button shown over the body, or none.
    QPushButton *floatingButton() const { return _fab; }
    // The scroll area of the body, the same across rebuilds.
    QScrollArea *scrollArea() const { return _scroll; }

protected:
    // Fills `column` (16 px side margins, inside a scroll area) with the page's views.
    virtual void buildBody(QVBoxLayout *column) = 0;
    // Called once, when the body's scroll area is made.
    virtual void bodyShown(QScrollArea *area) { Q_UNUSED(area); }
    void watch(Repository &store);
    void queueRebuild();
    // Shows a floating button with `text`; hidden with an empty text.
    QPushButton *setFloatingButton(const QString &text);
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFab();
    QWidget *makeBody();

    QVBoxLayout *_outer;
    RebuiltBody *_scroll = nullptr;
    QPushButton *_fab = nullptr;
    bool _queued = false;
};
