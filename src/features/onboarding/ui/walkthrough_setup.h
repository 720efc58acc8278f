#pragma once

class ServiceRegistry;
class SetupChecklist;

// The walkthrough's setup page over the setup checklist: whether the active
// archer's gear setup is complete, and the checklist, whose "Choose" opens the same
// gear dialog as Home.
bool walkthroughSetupComplete(ServiceRegistry &services);
SetupChecklist *makeWalkthroughChecklist(ServiceRegistry &services);
