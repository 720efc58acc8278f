#pragma once

#include "data/practice/achievements.h"

#include <QDateTime>

#include <vector>

class Repository;
class ServiceRegistry;

// The statistics of one archer from the stores in the registry; empty statistics
// (nothing earned, no streak) while one of the eight stores is missing.
AchievementStats achievementStatsFor(const ServiceRegistry &registry, qint64 archerId, const QDateTime &now);

// The stores whose changes can change the statistics, those present in the registry.
std::vector<Repository *> achievementStores(ServiceRegistry &registry);

// Now for the Home section: the event store's clock when there is one.
QDateTime homeNow(const ServiceRegistry &registry);
