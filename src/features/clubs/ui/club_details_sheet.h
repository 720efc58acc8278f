#pragma once

#include "cloud/club_repository.h"

class AdaptiveSheet;
class QWidget;
class ServiceRegistry;

// Opens one directory entry's details in a sheet and returns at once: its kind,
// review state (own entries), place, range types, notes, the Website, Call and
// Email links, "Use for a new course" for a club, and Edit and Remove on one's own.
// The sheet shows the entry as given, not later changes of the directory.
AdaptiveSheet *showClubDetailsSheet(QWidget *context, ServiceRegistry &services, const ArcheryClub &club);

// The details of the loaded directory entry with `id`; none when the directory does
// not hold it.
AdaptiveSheet *showClubDetailsSheet(QWidget *context, ServiceRegistry &services, const QString &id);
