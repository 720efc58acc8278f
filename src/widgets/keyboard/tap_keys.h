#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// The keys of a button for a card, row or tile that opens something on a click:
// it takes the focus by Tab and by click, and Enter (Return or the keypad's) or
// Space opens it, as they press a focused button. Lives as long as its card.
class TapKeys : public QObject
{
    Q_OBJECT
public:
    // Gives `card` the focus and the keys; `onTap` runs on each key, as a click would.
    static void install(QWidget *card, std::function<void()> onTap);
    // Whether `key` presses a focused card: Enter or Space without Ctrl, Alt or Shift.
    static bool isTapKey(const QKeyEvent &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TapKeys(QWidget *card, std::function<void()> onTap);

    std::function<void()> _onTap;
};
