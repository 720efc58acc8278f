#pragma once

#include "bow3d/bow_types.h"

#include <memory>

// The mesh of a bow, built once per distinct spec and shared for the life of the
// process: equal specs get the very same (immutable) mesh object.
std::shared_ptr<const BowMesh> buildBowMesh(const BowSpec &spec);

namespace bow3d {
// One uncached build.
BowMesh buildBow(const BowSpec &spec);
} // namespace bow3d
