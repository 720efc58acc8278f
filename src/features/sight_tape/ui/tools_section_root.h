#pragma once

class QWidget;
class ServiceRegistry;

// The Tools section until its hub exists: the list of tools beside a detail pane
// whose default page is the sight tape screen.
QWidget *makeToolsSectionRoot(ServiceRegistry &services);
