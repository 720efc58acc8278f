#pragma once

#include "help/help_types.h"

#include <QList>
#include <QString>

#include <optional>

// The guides library in display order.
const QList<Guide> &guides();
// The first guide with exactly this title, or none.
const Guide *guideTitled(const QString &title);

// The tutorial table in display order; each tutorial's key is its guide's title.
const QList<Guide> &tutorials();
// The tutorial stored under exactly this key (no trimming, case or prefix matching).
const Guide *tutorialFor(const std::optional<QString> &key);
