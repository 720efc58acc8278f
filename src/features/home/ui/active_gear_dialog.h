#pragma once

#include "data/models/archer_profile.h"

class QDialog;
class QWidget;
class ServiceRegistry;

// The "Active gear" dialog: the archer's bow and arrow in use, each "None" or one of
// the visible ones, with add tiles for a new one. Save applies only the choice to the
// archer as stored then, and asks for a sync (while `context` is still shown); a save
// that fails says so and leaves the dialog open. Cancel or dismissing changes nothing.
// Opens without blocking.
QDialog *pickActiveGear(QWidget *context, ServiceRegistry &services, const ArcherProfile &archer);
