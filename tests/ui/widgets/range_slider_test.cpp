#include "widgets/range_slider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <list>
#include <vector>

#include <gtest/gtest.h>

namespace {

class ChronoScreenRangeSlider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slider.setRange(0, 100);
        slider.setValues(20, 80);
        slider.resize(220, 30);
        slider.show();
        QApplication::processEvents();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(&slider, &press);
    }
    void mouse(QEvent::Type type, int value)
    {
        // The track runs from the handle radius plus one to the same inset from the right.
        const double x = 10 + (slider.width() - 20) * value / 100.0;
        QMouseEvent e(type, QPointF(x, 15), slider.mapToGlobal(QPointF(x, 15)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &e);
    }
    // Records every emission of `signal` as its (lower, upper) pair.
    template<class Signal>
    std::vector<std::pair<int, int>> *spy(Signal signal)
    {
        auto *log = &_logs.emplace_back();
        QObject::connect(&slider, signal, &slider, [log](int a, int b) { log->emplace_back(a, b); });
        return log;
    }
    RangeSlider slider;

private:
    std::list<std::vector<std::pair<int, int>>> _logs;
};

} // namespace

TEST_F(ChronoScreenRangeSlider, ValuesAreOrderedAndClamped)
{
    struct Case
    {
        int lower, upper, wantLower, wantUpper;
    };
    for (const Case &c : {Case{30, 60, 30, 60}, Case{70, 10, 10, 70}, Case{-5, 140, 0, 100}, Case{50, 50, 50, 50}}) {
        slider.setValues(c.lower, c.upper);
        EXPECT_EQ(slider.lower(), c.wantLower) << c.lower << " " << c.upper;
        EXPECT_EQ(slider.upper(), c.wantUpper) << c.lower << " " << c.upper;
    }
    // A narrower range pulls the values in.
    slider.setValues(10, 90);
    slider.setRange(20, 60);
    EXPECT_EQ(slider.lower(), 20);
    EXPECT_EQ(slider.upper(), 60);
}

TEST_F(ChronoScreenRangeSlider, KeysMoveTheFocusedHandleOnly)
{
    auto &committed = *spy(&RangeSlider::valuesCommitted);
    slider.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(slider.focusedHandle(), RangeSlider::Handle::lower);
    key(Qt::Key_Right);
    key(Qt::Key_Up);
    EXPECT_EQ(slider.lower(), 22);
    EXPECT_EQ(slider.upper(), 80);
    key(Qt::Key_Left);
    EXPECT_EQ(slider.lower(), 21);
    EXPECT_EQ(committed.size(), 3);
    key(Qt::Key_Home);
    EXPECT_EQ(slider.lower(), 0);
    key(Qt::Key_Left); // already at the end: no change, nothing committed
    EXPECT_EQ(committed.size(), 4);

    // Tab moves to the other handle before focus leaves.
    key(Qt::Key_Tab);
    EXPECT_EQ(slider.focusedHandle(), RangeSlider::Handle::upper);
    key(Qt::Key_PageDown);
    EXPECT_EQ(slider.upper(), 70);
    EXPECT_EQ(slider.lower(), 0);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(slider.focusedHandle(), RangeSlider::Handle::lower);

    // The handles never cross: the lower one stops at the upper one.
    key(Qt::Key_End);
    EXPECT_EQ(slider.lower(), 70);
    EXPECT_EQ(slider.upper(), 70);
}

TEST_F(ChronoScreenRangeSlider, DragMovesTheNearerHandleAndCommitsOnRelease)
{
    auto &changed = *spy(&RangeSlider::valuesChanged);
    auto &committed = *spy(&RangeSlider::valuesCommitted);
    mouse(QEvent::MouseButtonPress, 75); // nearer the upper handle
    EXPECT_EQ(slider.focusedHandle(), RangeSlider::Handle::upper);
    mouse(QEvent::MouseMove, 60);
    mouse(QEvent::MouseMove, 10); // cannot pass the lower handle
    EXPECT_EQ(slider.lower(), 20);
    EXPECT_EQ(slider.upper(), 20);
    EXPECT_GE(changed.size(), 2);
    EXPECT_EQ(committed.size(), 0);
    mouse(QEvent::MouseButtonRelease, 10);
    ASSERT_EQ(committed.size(), 1);
    EXPECT_EQ(committed.front(), std::make_pair(20, 20));

    // A click that changes nothing commits nothing.
    slider.setValues(30, 60);
    mouse(QEvent::MouseButtonPress, 30);
    mouse(QEvent::MouseButtonRelease, 30);
    EXPECT_EQ(committed.size(), 1);
}
