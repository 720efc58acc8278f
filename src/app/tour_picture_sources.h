#pragma once

#include "features/onboarding/ui/tour_pictures.h"

#include <QList>

class ServiceRegistry;

// The four screens the preview tour shows, over the services of a running program
// (with its demo data): Home and its gear card, the sight tape and its preview,
// the chronograph and its arm button, Coaching and its AI coach card.
QList<TourPictureSource> tourPictureSources(ServiceRegistry &services);

// Stores an archer with an active bow and arrows, as the pictures show them.
void seedTourDemoData(ServiceRegistry &services);
