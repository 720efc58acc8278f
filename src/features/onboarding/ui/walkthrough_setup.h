#pragma once

class QWidget;
class ServiceRegistry;

// The walkthrough's setup page over the setup checklist: whether the active
// archer's gear setup is complete, and the checklist, whose "Choose" opens the same
// gear dialog as Home.
bool walkthroughSetupComplete(ServiceRegistry &services);
QWidget *makeWalkthroughChecklist(ServiceRegistry &services);
