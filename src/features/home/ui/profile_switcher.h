#pragma once

class AdaptiveSheet;
class QWidget;
class ServiceRegistry;

// The sheet of archer profiles: a tap makes that archer active; "New profile" closes
// it and opens the archer form for a new archer. Opens without blocking.
AdaptiveSheet *switchProfile(QWidget *context, ServiceRegistry &services);
