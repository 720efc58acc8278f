#pragma once
// The score maps of one shooter. Both read like a const std::map in ascending
// index order and keep their sums with them: every change goes through the
// members below, so a total is read without walking the arrows.

#include <QPointF>

#include <initializer_list>
#include <map>
#include <optional>

// One arrow of an end.
struct ArrowShot
{
    int value = 0;  // ring value; 0 for a miss
    bool isX = false;
    std::optional<int> arrowNo;
    std::optional<QPointF> hit; // as the scoring screens deliver it

    bool operator==(const ArrowShot &) const = default;
};

// The reading side of an ordered index map, as a const std::map reads.
template<class MapType>
class IndexMapView
{
public:
    using Map = MapType;
    using value_type = typename Map::value_type;
    using const_iterator = typename Map::const_iterator;
    using iterator = const_iterator;
    using const_reverse_iterator = typename Map::const_reverse_iterator;

    const_iterator begin() const { return _map.begin(); }
    const_iterator end() const { return _map.end(); }
    const_reverse_iterator rbegin() const { return _map.rbegin(); }
    const_reverse_iterator rend() const { return _map.rend(); }
    const_iterator find(int index) const { return _map.find(index); }
    const_iterator lower_bound(int index) const { return _map.lower_bound(index); }
    const_iterator upper_bound(int index) const { return _map.upper_bound(index); }
    std::size_t count(int index) const { return _map.count(index); }
    bool contains(int index) const { return _map.count(index) > 0; }
    const typename Map::mapped_type &at(int index) const { return _map.at(index); }
    std::size_t size() const { return _map.size(); }
    bool empty() const { return _map.empty(); }
    const Map &map() const { return _map; }

    bool operator==(const IndexMapView &other) const { return _map == other._map; }
    bool operator==(const Map &other) const { return _map == other; }

protected:
    Map _map;
};

// Per-target points (target index -> points) and their sum.
class TargetScores : public IndexMapView<std::map<int, int>>
{
public:
    TargetScores() = default;
    TargetScores(std::initializer_list<value_type> scores);

    // The sum of all points.
    int sum() const { return _sum; }

    void set(int target, int points);
    bool erase(int target);
    void clear();

    // `scores[target] = points` stores through set().
    class Slot
    {
    public:
        Slot &operator=(int points)
        {
            _owner.set(_target, points);
            return *this;
        }

    private:
        friend class TargetScores;
        Slot(TargetScores &owner, int target) : _owner(owner), _target(target) {}
        TargetScores &_owner;
        int _target;
    };
    Slot operator[](int target) { return Slot(*this, target); }

private:
    int _sum = 0;
};

// The arrows of a shooter's ends (end index -> arrow index -> arrow) with their
// total, X count and number. An end holds at least one arrow: taking its last
// arrow drops it, as a reload from the store gives.
class ArcherEnds : public IndexMapView<std::map<int, std::map<int, ArrowShot>>>
{
public:
    using End = Map::mapped_type;

    // Sums over every arrow.
    int total() const { return _total; }
    int xCount() const { return _xCount; }
    int arrows() const { return _arrows; }

    void set(int endIndex, int arrowIndex, const ArrowShot &shot);
    bool erase(int endIndex, int arrowIndex);
    // Drops a whole end.
    bool erase(int endIndex);
    void clear();

    // `ends[end][arrow] = shot` stores through set().
    class ArrowSlot
    {
    public:
        ArrowSlot &operator=(const ArrowShot &shot)
        {
            _owner.set(_end, _arrow, shot);
            return *this;
        }

    private:
        friend class ArcherEnds;
        ArrowSlot(ArcherEnds &owner, int end, int arrow) : _owner(owner), _end(end), _arrow(arrow) {}
        ArcherEnds &_owner;
        int _end;
        int _arrow;
    };
    class EndSlot
    {
    public:
        ArrowSlot operator[](int arrowIndex) { return ArrowSlot(_owner, _end, arrowIndex); }

    private:
        friend class ArcherEnds;
        EndSlot(ArcherEnds &owner, int end) : _owner(owner), _end(end) {}
        ArcherEnds &_owner;
        int _end;
    };
    EndSlot operator[](int endIndex) { return EndSlot(*this, endIndex); }

private:
    void tally(const ArrowShot &shot, int sign);

    int _total = 0;
    int _xCount = 0;
    int _arrows = 0;
};
