#pragma once

#include <QString>

#include <optional>

class AppDatabase;

// The signed-out preview tour's experiment: each installation is put in one arm,
// "tour", "control" or "guest", kept in the setting "preview_tour_arm"; the
// setting "preview_tour_done" = "1" once the tour was left.
namespace PreviewTour {

// The arm of a device id: 32-bit FNV-1a over its UTF-16 code units, modulo 3.
QString armFor(const QString &deviceId);
// The stored arm when valid; else the arm of `deviceId` ("control" without one),
// stored. "control" without a database (nothing stored) or on any failure.
QString arm(AppDatabase *db, const std::optional<QString> &deviceId);
// The tour is not done yet and the arm is "tour".
bool shouldShow(AppDatabase *db, const std::optional<QString> &deviceId);
// Records that the tour was left; failures are ignored.
void markDone(AppDatabase *db);

} // namespace PreviewTour
