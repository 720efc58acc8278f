/*
 * The destructor deletes the file unless kept; an empty path is skipped.
 */
#include "features/form/picked_copy.h"

#include <QFile>

#include <utility>

PickedCopy::PickedCopy(QString path) : _path(std::move(path)) {}

PickedCopy::~PickedCopy()
{
    if (!_kept && !_path.isEmpty())
        QFile::remove(_path);
}
