#pragma once

#include "data/models/course.h"
#include "data/models/shoot_round.h"
#include "support/pdf/page_format.h"

#include <QByteArray>

#include <optional>

// The printable scorecard of a round: header, results table and the end-by-end or
// target-by-target grid, flowing over as many pages as it needs.
QByteArray buildScorecardPdf(const ShootRound &round, const std::optional<Course> &course, const PageFormat &page);
