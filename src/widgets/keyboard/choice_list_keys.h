#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;
class QModelIndex;

// The keys of a list whose entry is chosen by a click: Enter (Return or the
// keypad's) or Space on the current entry chooses it, as the click does. Lives as
// long as its view.
class ChoiceListKeys : public QObject
{
    Q_OBJECT
public:
    // `choose` runs for the entry clicked or picked by the keys; it may rebuild the
    // page that holds the view once the event is over.
    static void install(QAbstractItemView *view, std::function<void(const QModelIndex &)> choose);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ChoiceListKeys(QAbstractItemView *view, std::function<void(const QModelIndex &)> choose);

    std::function<void(const QModelIndex &)> _choose;
};
