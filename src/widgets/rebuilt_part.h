#pragma once

#include "support/coalesced_call.h"

#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// The sections open under `root`, each known by its object name or else by its title.
QStringList openSections(const QWidget *root);
// Opens the sections under `root` that `open` names (see openSections).
void reopenSections(QWidget *root, const QStringList &open);

// A part of a page that is built anew as a whole when what it shows changes (a
// form whose fields follow a choice made in it). The new build takes over from the
// old one: the sections open in it are open again, and the keys go to the same
// control of the new build (or, when it has none like it, to the control nearest to
// where they were).
// The old build never goes while one of its controls may still be delivering the
// signal that asked for the rebuild: it leaves the window at once and is deleted
// once control returns to the event loop.
class RebuiltPart : public QWidget
{
    Q_OBJECT
public:
    // Builds the content with `build` at once; every rebuild calls it again.
    explicit RebuiltPart(std::function<QWidget *()> build, QWidget *parent = nullptr);

    QWidget *content() const { return _content; }
    // Builds the content anew now.
    void rebuildNow();
    // Builds it anew on the next turn of the event loop, once however often asked
    // before then: what a handler of one of the part's own controls asks for, so
    // that the control has finished its signal (a check box its toggle) first.
    void rebuildSoon() { _soon.request(); }

private:
    std::function<QWidget *()> _build;
    QVBoxLayout *_column;
    QPointer<QWidget> _content;
    CoalescedCall _soon;
};

// The scrolling body of a page that is built anew as a whole when what it shows
// changes (a store it reads, a sync's pull, a save from a sheet it opened): the
// scroll area stays, so the page keeps its scroll position, and its content is a
// RebuiltPart, so the keys go to the same control of the new build, also while a
// sheet over the page has them (the sheet gives them back to it as it closes), and
// the sections open in the old build are open again.
class RebuiltBody : public QScrollArea
{
    Q_OBJECT
public:
    explicit RebuiltBody(std::function<QWidget *()> build, QWidget *parent = nullptr);

    QWidget *content() const { return _part->content(); }
    void rebuildNow();
    // Once however often asked before the loop turns (see RebuiltPart::rebuildSoon).
    void rebuildSoon() { _soon.request(); }

private:
    RebuiltPart *_part;
    CoalescedCall _soon;
};
