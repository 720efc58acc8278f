#pragma once

#include <QString>

// A file copied into the program's folders for one analysis (a picked photo or video):
// removed once the last holder lets go of it, unless an entry keeps it.
class PickedCopy
{
public:
    explicit PickedCopy(QString path);
    ~PickedCopy();
    PickedCopy(const PickedCopy &) = delete;
    PickedCopy &operator=(const PickedCopy &) = delete;

    const QString &path() const { return _path; }
    // A stored entry refers to the file: it stays.
    void keep() { _kept = true; }
    bool kept() const { return _kept; }

private:
    QString _path;
    bool _kept = false;
};
