#pragma once

#include <QString>

#include <optional>

class AppDatabase;

// The signed-out preview tour's experiment: each device is put in one arm,
// "tour", "control" or "guest", kept in the setting "preview_tour_arm".
namespace PreviewTour {

// The stored arm when valid, else one derived from `deviceId` and stored;
// "control" without a database, without a device id or on any failure.
QString arm(AppDatabase *db, const std::optional<QString> &deviceId = std::nullopt);
// The tour is not done yet and the arm is "tour".
bool shouldShow(AppDatabase *db, const std::optional<QString> &deviceId = std::nullopt);

} // namespace PreviewTour
