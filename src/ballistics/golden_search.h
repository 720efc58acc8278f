#pragma once

#include <vector>

// Golden-section minimisation on [low, high]: two opening points, then each
// iteration drops the worse end of the bracket and evaluates one new point
// (the first point is dropped when f(x1) is not below f(x2), a non-number
// included); the answer is the middle of the final bracket.
//
// `run` evaluates one point at a time. `runAhead` gives its evaluator a list
// of points at once: the next iteration's point together with both points the
// iteration after may need, so one call settles two iterations. Both take the
// same path and give the same answer.
class GoldenSearch
{
public:
    static constexpr double ratio = 0.6180339887498949;

    template <class F>
    static double run(F f, int iterations, double low, double high)
    {
        GoldenSearch s(low, high);
        s._f1 = f(s._x1);
        s._f2 = f(s._x2);
        for (int i = 0; i < iterations; ++i)
            s.advance(f(s.nextPoint()));
        return s.answer();
    }

    // fMany: std::vector<double>(const std::vector<double> &points), one value per point.
    template <class FMany>
    static double runAhead(FMany fMany, int iterations, double low, double high)
    {
        GoldenSearch s(low, high);
        const std::vector<double> opening = fMany(std::vector<double>{s._x1, s._x2});
        s._f1 = opening[0];
        s._f2 = opening[1];
        for (int left = iterations; left > 0; left -= 2) {
            const double next = s.nextPoint();
            if (left == 1) {
                s.advance(fMany(std::vector<double>{next})[0]);
                break;
            }
            GoldenSearch after = s;
            after.advance(0); // the bracket moves the same whatever the value
            const std::vector<double> values =
                fMany(std::vector<double>{next, after.pointMovingUp(), after.pointMovingDown()});
            s.advance(values[0]);
            s.advance(s.movesUp() ? values[1] : values[2]);
        }
        return s.answer();
    }

private:
    GoldenSearch(double low, double high)
        : _a(low)
        , _b(high)
        , _x1(high - ratio * (high - low))
        , _x2(low + ratio * (high - low))
    {
    }

    bool movesUp() const { return !(_f1 < _f2); }
    double pointMovingUp() const { return _x1 + ratio * (_b - _x1); }
    double pointMovingDown() const { return _x2 - ratio * (_x2 - _a); }
    double nextPoint() const { return movesUp() ? pointMovingUp() : pointMovingDown(); }
    double answer() const { return (_a + _b) / 2; }

    // One iteration, given the value at nextPoint().
    void advance(double value)
    {
        if (movesUp()) {
            _a = _x1;
            _x1 = _x2;
            _f1 = _f2;
            _x2 = _a + ratio * (_b - _a);
            _f2 = value;
        } else {
            _b = _x2;
            _x2 = _x1;
            _f2 = _f1;
            _x1 = _b - ratio * (_b - _a);
            _f1 = value;
        }
    }

    double _a, _b, _x1, _x2;
    double _f1 = 0, _f2 = 0;
};
